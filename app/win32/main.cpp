// Orbelin's entry: set up, make the main window (which lists the profiles), show it, and run its
// messages until it closes.
#include "os/win32/WinApi.h"
#include <commctrl.h>

#include <exception>

#include "app/Handlers.h"
#include "app/Texts.h"
#include "app/win32/Boxes.h"
#include "app/win32/DllSearch.h"
#include "app/win32/TForm1.h"
#include "os/win32/Wide.h"
#include "os/win32/Win32Os.h"
#include "profiles/Profiles.h"

namespace {

int RunMessageLoop(HWND main_window) noexcept {
  MSG message{};
  for (;;) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) return static_cast<int>(message.wParam);
    if (got == -1) return 1;
    // Tab, Shift+Tab, Enter and Space on the button work as in a dialog.
    if (main_window != nullptr && IsWindow(main_window) && IsDialogMessageW(main_window, &message))
      continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace

// The parameters keep the names the system's own declaration of wWinMain gives them.
// NOLINTNEXTLINE(readability-identifier-naming)
int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE /*unused*/, PWSTR /*unused*/, int nShowCmd) {
  // Before anything can load a DLL: a DLL planted beside the downloaded program is never loaded.
  orbelin::win32::RestrictDllSearchToSystem();

  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_STANDARD_CLASSES;
  InitCommonControlsEx(&controls);

  try {
    orbelin::AppState state;
    orbelin::Win32Os os;
    // The main window keeps the name it is known by wherever the program is described.
    orbelin::win32::TForm1 Form1(hInstance, os, state);  // NOLINT(readability-identifier-naming)
    Form1.Create();
    Form1.Show(nShowCmd);
    return RunMessageLoop(Form1.Handle());
  } catch (const std::exception& e) {
    // Only the window itself failing to come up gets here; there is nothing left to run.
    orbelin::win32::ShowFailureBox(nullptr, orbelin::win32::ToWide(orbelin::FailureText(e.what())));
  } catch (...) {
    orbelin::win32::ShowFailureBox(
        nullptr, orbelin::win32::ToWide(orbelin::FailureText(orbelin::texts::kUnexpectedFailure)));
  }
  return 1;
}
