// The main window: the token box, the profile list and the Save button. Each message it handles
// goes to one On... function; the handlers of app/Handlers.h talk to it as their View; it keeps
// track of the keyboard focus (all in TForm1.cpp). How it is put together and arranged is in
// TForm1Setup.cpp, over its class's life (BaseWindow.h), its design (Controls.h), its controls
// (ControlHelpers.h), their places (Layout.h), its fonts and icons at its DPI (DpiResources.h);
// its boxes are in Boxes.h.
#pragma once

#include "os/win32/WinApi.h"

#include <string>

#include "app/win32/Automation.h"
#include "app/win32/BaseWindow.h"
#include "app/win32/ControlHelpers.h"
#include "app/win32/Controls.h"
#include "app/win32/DpiResources.h"
#include "core/Os.h"
#include "core/View.h"
#include "profiles/Profiles.h"

namespace orbelin::win32 {

// TForm1, its handlers and its controls' names are the window's own names, the ones it is known
// by; they are kept on purpose: do not rename them.
class TForm1 final : public View, public BaseWindow<TForm1> {
 public:
  TForm1(HINSTANCE instance, Os& os, AppState& state) noexcept;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;
  TForm1(TForm1&&) = delete;
  TForm1& operator=(TForm1&&) = delete;
  ~TForm1() override;

  // Makes the window and its controls, hidden, centred on the primary monitor, then runs
  // FormCreate. Throws Error when the window cannot be made.
  void Create();
  // Shows the window and gives the token box the keyboard focus.
  void Show(int show_command) noexcept;

  // The window's handlers, each run so that no failure escapes it.
  void FormCreate() noexcept;
  void btnSaveClick() noexcept;  // NOLINT(readability-identifier-naming)

  void ShowMessage(const std::string& text) override;
  void ShowFailure(const std::string& text) override;
  void AddProfile(const std::string& name) override;
  [[nodiscard]] std::string TokenText() const override;
  [[nodiscard]] std::string ProfileText() const override;

  // The controls, made in the order of the table in app/win32/Controls.h. The window's tests
  // (tests/window) read these handles straight from the object: they hold them against the
  // z-order, the tab order and the focus, send them messages, and expect every one null once the
  // window has gone. Renaming one, making it private or giving it another type stops those tests
  // compiling; a handle that is not the control's own, or that outlives the window, fails them.
  HWND txtToken = nullptr;  // NOLINT(readability-identifier-naming)
  HWND btnSave = nullptr;   // NOLINT(readability-identifier-naming)
  HWND cbb = nullptr;
  HWND Label1 = nullptr;  // NOLINT(readability-identifier-naming)
  HWND Label2 = nullptr;  // NOLINT(readability-identifier-naming)

 private:
  // What BaseWindow asks of a window class.
  friend class BaseWindow<TForm1>;
  static constexpr const wchar_t* kClassName = automation::kMainWindowClass;
  static void DescribeClass(HINSTANCE instance, WNDCLASSEXW& window_class) noexcept;
  // HANDLE_MSG reads the message's parameters by the names wParam and lParam.
  // NOLINTNEXTLINE(readability-identifier-naming)
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  // One function for each message the window handles itself.
  void OnCommand(HWND window, int id, HWND control, UINT code);
  HBRUSH OnCtlColorStatic(HWND window, HDC dc, HWND control, int type);
  void OnSize(HWND window, UINT state, int width, int height);
  void OnGetMinMaxInfo(HWND window, MINMAXINFO* limits);
  void OnDpiChanged(UINT dpi, const RECT& suggested);
  static void OnSysCommand(HWND window, UINT command, int x, int y);
  void OnActivate(HWND window, UINT state, HWND other, BOOL minimised);
  HFONT OnGetFont(HWND window);
  void OnDestroy(HWND window);
  void OnNcDestroy(HWND window);

  // How the window is put together and arranged (TForm1Setup.cpp).
  [[nodiscard]] HWND& HandleOf(Control control) noexcept;
  [[nodiscard]] ControlHandles Controls() noexcept;
  // Fonts, icons and the drop-down list's closed height for dpi; the layout follows.
  void ApplyDpi(UINT dpi);
  void LayOut();
  // The smallest the window's frame may be made, at its DPI and with its texts.
  [[nodiscard]] POINT MinTrackSize() const noexcept;
  // Runs show(owner) for one modal box and gives the keyboard focus back afterwards.
  template <class ShowBox>
  void ShowModal(ShowBox&& show);

  HINSTANCE instance_;
  Os& os_;
  AppState& state_;
  DpiResources resources_;
  // The control that gets the keyboard focus back when the window is activated again.
  HWND focus_ = nullptr;
};

}  // namespace orbelin::win32
