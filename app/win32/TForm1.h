// The main window: a token box, the profile list and the Save button. It only adapts Win32 to the
// program's View; what the handlers do is in app/Handlers.h.
#pragma once

#include "os/win32/WinApi.h"

#include <string>

#include "app/win32/Controls.h"
#include "app/win32/Handles.h"
#include "app/win32/Layout.h"
#include "core/Os.h"
#include "core/View.h"
#include "profiles/Profiles.h"

namespace orbelin::win32 {

// TForm1, its handlers and its controls' names are the window's own names, the ones it is known
// by; they are kept on purpose: do not rename them.
class TForm1 final : public View {
 public:
  TForm1(HINSTANCE instance, Os& os, AppState& state) noexcept;
  ~TForm1() override;

  // Makes the window and its controls, hidden, centred on the primary monitor, then runs
  // FormCreate. Throws Error when the window cannot be made.
  void Create();
  // Shows the window and gives the token box the keyboard focus.
  void Show(int showCommand) noexcept;
  [[nodiscard]] HWND Handle() const noexcept { return handle_; }

  // The window's handlers, each run so that no failure escapes it.
  void FormCreate() noexcept;
  void btnSaveClick() noexcept;

  void ShowMessage(const std::string& text) override;
  void ShowFailure(const std::string& text) override;
  void AddProfile(const std::string& name) override;
  [[nodiscard]] std::string TokenText() const override;
  [[nodiscard]] std::string ProfileText() const override;

  // The controls; the table in app/win32/Controls.h gives the order they are made in.
  HWND txtToken = nullptr;
  HWND btnSave = nullptr;
  HWND cbb = nullptr;
  HWND Label1 = nullptr;
  HWND Label2 = nullptr;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam,
                                     LPARAM lParam) noexcept;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  // One function for each message the window handles itself.
  void OnCommand(HWND window, int id, HWND control, UINT code);
  HBRUSH OnCtlColorStatic(HWND window, HDC dc, HWND control, int type);
  void OnSize(HWND window, UINT state, int width, int height);
  void OnGetMinMaxInfo(HWND window, MINMAXINFO* limits);
  void OnDpiChanged(UINT dpi, const RECT& suggested);
  void OnSysCommand(HWND window, UINT command, int x, int y);
  void OnActivate(HWND window, UINT state, HWND other, BOOL minimised);
  HFONT OnGetFont(HWND window);
  void OnDestroy(HWND window);
  void OnNcDestroy(HWND window);

  [[nodiscard]] HWND& HandleOf(Control control) noexcept;
  void CreateControls();
  // Fonts, icons and the combo box's height for the current DPI, then the layout.
  void ApplyDpi();
  void UpdateIcons();
  [[nodiscard]] MeasuredText MeasureText() const;
  [[nodiscard]] FormLayout CurrentLayout() const;
  void LayOut();
  void PublishFonts() noexcept;
  void WithdrawFonts() noexcept;
  // Runs show(owner) for one modal box and gives the keyboard focus back afterwards.
  template <class ShowBox>
  void ShowModal(ShowBox&& show);

  HINSTANCE instance_;
  Os& os_;
  AppState& state_;
  HWND handle_ = nullptr;
  UINT dpi_ = 96;
  MeasuredText measured_;  // the labels' text and a line, in the controls' font at dpi_
  UniqueFont windowFont_;
  UniqueFont controlFont_;
  UniqueIcon bigIcon_;
  UniqueIcon smallIcon_;
  UniqueGlobalAtom fontFace_;
  // The control that gets the keyboard focus back when the window is activated again.
  HWND focus_ = nullptr;
};

}  // namespace orbelin::win32
