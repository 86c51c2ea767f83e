// The message box and the failure box, and where on the screen they are placed.
#include "app/win32/Boxes.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <string>

#include "app/win32/Handles.h"

namespace orbelin::win32 {
namespace {

// Esc reaches a dialog as the command IDCANCEL, which a task dialog allowed to be cancelled ends
// on. Not every implementation does so without a Cancel button (Wine's does not), so the box ends
// itself here, as the flag asks.
LRESULT CALLBACK EndOnCancel(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                             DWORD_PTR /*data*/) noexcept {
  if (message == WM_COMMAND && LOWORD(wparam) == IDCANCEL) {
    EndDialog(dialog, IDCANCEL);
    return 0;
  }
  if (message == WM_NCDESTROY) RemoveWindowSubclass(dialog, EndOnCancel, id);
  return DefSubclassProc(dialog, message, wparam, lparam);
}

HRESULT CALLBACK PlaceTaskDialog(HWND dialog, UINT notification, WPARAM /*wparam*/,
                                 LPARAM /*lparam*/, LONG_PTR monitor) noexcept {
  // Constructed: sized but not yet shown. Created: the system may have placed it again since.
  if (notification == TDN_DIALOG_CONSTRUCTED || notification == TDN_CREATED)
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the callback's data is the monitor, as given
    CentreInWorkArea(dialog, reinterpret_cast<HMONITOR>(monitor));
  if (notification == TDN_CREATED) SetWindowSubclass(dialog, EndOnCancel, 1, 0);
  return S_OK;
}

// The monitor on which the system message box about to open on this thread belongs, until it has
// been placed there. The hook that places it is given nothing of its own to carry it in.
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
thread_local HMONITOR pending_box_monitor = nullptr;

bool IsDialogWindow(HWND window) noexcept {
  std::array<wchar_t, 16> name{};
  return GetClassNameW(window, name.data(), static_cast<int>(name.size())) > 0 &&
         lstrcmpW(name.data(), L"#32770") == 0;
}

LRESULT CALLBACK PlaceMessageBox(int code, WPARAM wparam, LPARAM lparam) noexcept {
  // A message box is activated once it has its size and place, just before it is drawn.
  if (code == HCBT_ACTIVATE && pending_box_monitor != nullptr) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the hook is handed the window as a number
    HWND box = reinterpret_cast<HWND>(wparam);
    if (IsDialogWindow(box)) {
      CentreInWorkArea(box, pending_box_monitor);
      pending_box_monitor = nullptr;
    }
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

void ShowSystemMessageBox(HWND owner, const std::wstring& text, UINT type) noexcept {
  pending_box_monitor = MonitorForBox(owner);
  const UniqueHook hook(SetWindowsHookExW(WH_CBT, PlaceMessageBox, nullptr, GetCurrentThreadId()));
  MessageBoxW(owner, text.c_str(), kApplicationTitle, type);
  pending_box_monitor = nullptr;
}

}  // namespace

HMONITOR MonitorForBox(HWND owner) noexcept {
  if (owner != nullptr) return MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY);
  return MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
}

void CentreInWorkArea(HWND window, HMONITOR monitor) noexcept {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  RECT rect{};
  if (!GetMonitorInfoW(monitor, &info) || !GetWindowRect(window, &rect)) return;
  const RECT& work = info.rcWork;
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // A box larger than the work area keeps its top-left corner, and so its caption, inside it.
  const int x = std::max(work.left, work.left + ((work.right - work.left - width) / 2));
  const int y = std::max(work.top, work.top + ((work.bottom - work.top - height) / 2));
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ShowMessageBox(HWND owner, const std::wstring& text) {
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = owner;
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
  config.dwCommonButtons = TDCBF_OK_BUTTON;
  config.pszWindowTitle = kApplicationTitle;
  config.pszContent = text.c_str();
  config.nDefaultButton = IDOK;
  config.pfCallback = PlaceTaskDialog;
  config.lpCallbackData = reinterpret_cast<LONG_PTR>(MonitorForBox(owner));
  if (SUCCEEDED(TaskDialogIndirect(&config, nullptr, nullptr, nullptr))) return;
  // Without the task dialog (out of memory, or common controls 6 missing from the manifest) the
  // user still gets the text, in the plainest box there is.
  ShowSystemMessageBox(owner, text, MB_OK);
}

void ShowFailureBox(HWND owner, const std::wstring& text) {
  ShowSystemMessageBox(owner, text, MB_OK | MB_ICONSTOP);
}

}  // namespace orbelin::win32
