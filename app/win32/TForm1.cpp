// The main window's messages, each to one On... function, the View the handlers talk to, and where
// the keyboard focus goes.
#include "app/win32/TForm1.h"

#include <windowsx.h>

#include <algorithm>
#include <string>
#include <utility>

#include "app/Handlers.h"
#include "app/win32/Boxes.h"
#include "app/win32/ControlHelpers.h"
#include "app/win32/Controls.h"
#include "app/win32/DpiResources.h"
#include "core/Os.h"
#include "os/win32/Wide.h"
#include "profiles/Profiles.h"

namespace orbelin::win32 {

TForm1::TForm1(HINSTANCE instance, Os& os, AppState& state) noexcept
    : instance_(instance), os_(os), state_(state), resources_(instance) {}

TForm1::~TForm1() { Destroy(); }

void TForm1::Show(int show_command) noexcept {
  ShowWindow(Handle(), show_command);
  UpdateWindow(Handle());
  HWND focused = GetFocus();
  if (focused == nullptr || !IsChild(Handle(), focused)) SetFocus(focus_);
}

void TForm1::FormCreate() noexcept {
  RunHandler(*this, [this] { orbelin::FormCreate(state_, os_, *this); });
}

void TForm1::btnSaveClick() noexcept {
  RunHandler(*this, [this] { orbelin::btnSaveClick(state_, os_, *this); });
}

template <class ShowBox>
void TForm1::ShowModal(ShowBox&& show) {
  // While the window is still being made it is hidden: the box then has no owner, so that it
  // gets a task-bar button of its own, and belongs on the primary monitor.
  HWND window = Handle();
  const bool shown = window != nullptr && IsWindowVisible(window);
  HWND focused = GetFocus();
  if (shown && focused != nullptr && IsChild(window, focused)) focus_ = focused;
  std::forward<ShowBox>(show)(shown ? window : nullptr);
  if (!shown || !IsWindow(Handle())) return;
  if (GetActiveWindow() != Handle()) SetActiveWindow(Handle());
  if (focus_ != nullptr && IsWindow(focus_)) SetFocus(focus_);
}

void TForm1::ShowMessage(const std::string& text) {
  const std::wstring wide = ToWide(text);
  ShowModal([&wide](HWND owner) { ShowMessageBox(owner, wide); });
}

void TForm1::ShowFailure(const std::string& text) {
  const std::wstring wide = ToWide(text);
  ShowModal([&wide](HWND owner) { ShowFailureBox(owner, wide); });
}

void TForm1::AddProfile(const std::string& name) { DropDownCtrl(cbb).AddItem(name); }

std::string TForm1::TokenText() const { return EditCtrl(txtToken).Text(); }

std::string TForm1::ProfileText() const { return DropDownCtrl(cbb).SelectedText(); }

// HANDLE_MSG reads the message's parameters by the names wParam and lParam.
// NOLINTNEXTLINE(readability-identifier-naming)
LRESULT TForm1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND window = Handle();
  switch (message) {
    HANDLE_MSG(window, WM_COMMAND, OnCommand);
    HANDLE_MSG(window, WM_CTLCOLORSTATIC, OnCtlColorStatic);
    HANDLE_MSG(window, WM_SIZE, OnSize);
    HANDLE_MSG(window, WM_GETMINMAXINFO, OnGetMinMaxInfo);
    HANDLE_MSG(window, WM_SYSCOMMAND, OnSysCommand);
    HANDLE_MSG(window, WM_ACTIVATE, OnActivate);
    HANDLE_MSG(window, WM_GETFONT, OnGetFont);
    HANDLE_MSG(window, WM_DESTROY, OnDestroy);
    HANDLE_MSG(window, WM_NCDESTROY, OnNcDestroy);
    case WM_DPICHANGED:
      // windowsx.h has no cracker for it: the suggested rectangle comes as a pointer.
      // NOLINTNEXTLINE(performance-no-int-to-ptr)
      OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

void TForm1::OnCommand(HWND window, int id, HWND control, UINT code) {
  if (control == btnSave && code == BN_CLICKED) {
    btnSaveClick();
    return;
  }
  FORWARD_WM_COMMAND(window, id, control, code, DefWindowProcW);
}

HBRUSH TForm1::OnCtlColorStatic(HWND window, HDC dc, HWND control, int /*type*/) {
  // The labels in the window-text colour on the button face, whatever the system's default.
  const bool label = std::ranges::any_of(kControls, [&](const ControlDesign& d) {
    return IsClass(d, kStaticClass) && HandleOf(d.control) == control;
  });
  if (!label) return FORWARD_WM_CTLCOLORSTATIC(window, dc, control, DefWindowProcW);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  return GetSysColorBrush(COLOR_BTNFACE);
}

void TForm1::OnSize(HWND /*window*/, UINT /*state*/, int /*width*/, int /*height*/) { LayOut(); }

void TForm1::OnGetMinMaxInfo(HWND /*window*/, MINMAXINFO* limits) {
  limits->ptMinTrackSize = MinTrackSize();
}

void TForm1::OnDpiChanged(UINT dpi, const RECT& suggested) {
  ApplyDpi(dpi);
  SetWindowPos(Handle(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  LayOut();
}

void TForm1::OnSysCommand(HWND window, UINT command, int x, int y) {
  // No maximise box, and no maximising by any other way (a double click, a keyboard shortcut)
  // either.
  if ((command & 0xFFF0) == SC_MAXIMIZE) return;
  FORWARD_WM_SYSCOMMAND(window, command, x, y, DefWindowProcW);
}

void TForm1::OnActivate(HWND window, UINT state, HWND other, BOOL minimised) {
  // A top-level window that is not a dialog has to keep track of its focus itself.
  if (state == WA_INACTIVE) {
    HWND focused = GetFocus();
    if (focused != nullptr && IsChild(window, focused)) focus_ = focused;
  } else if (!minimised && focus_ != nullptr && IsWindow(focus_)) {
    SetFocus(focus_);
    return;
  }
  FORWARD_WM_ACTIVATE(window, state, other, minimised, DefWindowProcW);
}

HFONT TForm1::OnGetFont(HWND /*window*/) { return resources_.WindowFont(); }

void TForm1::OnDestroy(HWND window) {
  DpiResources::WithdrawFonts(window, Controls());
  PostQuitMessage(0);
}

void TForm1::OnNcDestroy(HWND window) {
  FORWARD_WM_NCDESTROY(window, DefWindowProcW);
  // BaseWindow lets go of the window next; the controls went before it.
  for (const ControlDesign& design : kControls) HandleOf(design.control) = nullptr;
  focus_ = nullptr;
}

}  // namespace orbelin::win32
