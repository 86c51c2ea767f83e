// The program's two boxes: the message box (a task dialog) and the failure box (a system message
// box with the stop icon). Both are modal to their owner and placed by the program itself in the
// middle of a monitor's work area, since the system centres only on the owner, or only the first
// box.
#pragma once

#include "os/win32/WinApi.h"

#include <string>

namespace orbelin::win32 {

// The caption of every window and box of the program.
inline constexpr const wchar_t* kApplicationTitle = L"Orbelin";

// The monitor a box belongs on: the one holding owner, or the primary monitor when there is no
// owner yet (while the main window is being created).
[[nodiscard]] HMONITOR MonitorForBox(HWND owner) noexcept;

// Moves window to the middle of the monitor's work area, keeping it inside that area.
void CentreInWorkArea(HWND window, HMONITOR monitor) noexcept;

// A task dialog: the text unchanged, no icon, one default OK button; Esc and the close box
// dismiss it. Returns when the user has closed it.
void ShowMessageBox(HWND owner, const std::wstring& text);

// A message box with the stop icon and one OK button.
void ShowFailureBox(HWND owner, const std::wstring& text);

}  // namespace orbelin::win32
