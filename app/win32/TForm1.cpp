// The main window: its controls, its messages, and the View the handlers talk to.
#include "app/win32/TForm1.h"

#include <windowsx.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

#include "app/Handlers.h"
#include "app/Texts.h"
#include "app/win32/Automation.h"
#include "app/win32/BaseWindow.h"
#include "app/win32/Boxes.h"
#include "app/win32/ControlHelpers.h"
#include "app/win32/Controls.h"
#include "app/win32/Dpi.h"
#include "app/win32/Handles.h"
#include "app/win32/Layout.h"
#include "core/Error.h"
#include "core/Os.h"
#include "os/win32/Wide.h"
#include "profiles/Profiles.h"

namespace orbelin::win32 {
namespace {

constexpr DWORD kStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
// A plain top-level window without an owner has the task-bar button and the Alt+Tab entry.
constexpr DWORD kExStyle = WS_EX_APPWINDOW;

constexpr WORD kIconId = 1;

UniqueFont MakeFont(int height) noexcept {
  LOGFONTW font{};
  font.lfHeight = height;
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfOutPrecision = OUT_DEFAULT_PRECIS;
  font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  font.lfQuality = DEFAULT_QUALITY;
  font.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  lstrcpynW(std::data(font.lfFaceName), kFontFace, LF_FACESIZE);
  return UniqueFont(CreateFontIndirectW(&font));
}

HICON LoadIconSized(HINSTANCE instance, int width, int height, UINT flags) noexcept {
  return static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(kIconId), IMAGE_ICON, width, height, flags));
}

void SetProp(HWND window, const wchar_t* name, INT_PTR value) noexcept {
  // A property's value is a handle; this one carries a number.
  SetPropW(window, name, reinterpret_cast<HANDLE>(value));  // NOLINT(performance-no-int-to-ptr)
}

}  // namespace

TForm1::TForm1(HINSTANCE instance, Os& os, AppState& state) noexcept
    : instance_(instance), os_(os), state_(state) {}

TForm1::~TForm1() { Destroy(); }

void TForm1::DescribeClass(HINSTANCE instance, WNDCLASSEXW& window_class) noexcept {
  window_class.hIcon =
      LoadIconSized(instance, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), LR_SHARED);
  window_class.hIconSm = LoadIconSized(instance, GetSystemMetrics(SM_CXSMICON),
                                       GetSystemMetrics(SM_CYSMICON), LR_SHARED);
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
}

void TForm1::Create() {
  // Made where it will be shown, so that it is created at that monitor's DPI.
  HMONITOR primary = MonitorForBox(nullptr);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(primary, &monitor);
  const WindowFrame frame{.ex_style = kExStyle,
                          .title = kApplicationTitle,
                          .style = kStyle,
                          .x = monitor.rcWork.left,
                          .y = monitor.rcWork.top,
                          .width = kClientWidth,
                          .height = kClientHeight};
  if (!MakeWindow(instance_, frame)) throw Error(texts::kMainWindowNotCreated);
  dpi_ = DpiOf(Handle());
  font_face_.Reset(GlobalAddAtomW(kFontFace));

  CreateControls();
  ApplyDpi();
  const RECT designed = WindowRectForClient(Scale(kClientWidth, dpi_), Scale(kClientHeight, dpi_),
                                            kStyle, kExStyle, dpi_);
  SetWindowPos(Handle(), nullptr, 0, 0, designed.right, designed.bottom,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CentreInWorkArea(Handle(), primary);
  LayOut();
  focus_ = txtToken;

  FormCreate();
}

HWND& TForm1::HandleOf(Control control) noexcept {
  switch (control) {
    case Control::Label1:
      return Label1;
    case Control::txtToken:
      return txtToken;
    case Control::btnSave:
      return btnSave;
    case Control::Label2:
      return Label2;
    case Control::cbb:
      break;
  }
  return cbb;
}

void TForm1::CreateControls() {
  for (const ControlDesign& design : kControls)
    HandleOf(design.control) = MakeControl(Handle(), instance_, design);
}

void TForm1::ApplyDpi() {
  UniqueFont window_font = MakeFont(Scale(kWindowFontHeight, dpi_));
  UniqueFont control_font = MakeFont(Scale(kControlFontHeight, dpi_));
  // The controls take the new font before the old one is deleted.
  for (const ControlDesign& design : kControls)
    SetWindowFont(HandleOf(design.control), control_font.Get(), TRUE);
  window_font_ = std::move(window_font);
  control_font_ = std::move(control_font);
  measured_ = MeasureText();

  const FormLayout form = LayOutForm(dpi_, 0, 0, measured_);
  for (const ControlDesign& design : kControls) {
    if (IsDropDownList(design))
      DropDownCtrl(HandleOf(design.control)).SetClosedHeight(form[design.control].height);
  }
  PublishFonts();
  UpdateIcons();
}

void TForm1::UpdateIcons() {
  UniqueIcon big(
      LoadIconSized(instance_, SystemMetric(SM_CXICON, dpi_), SystemMetric(SM_CYICON, dpi_), 0));
  UniqueIcon small(LoadIconSized(instance_, SystemMetric(SM_CXSMICON, dpi_),
                                 SystemMetric(SM_CYSMICON, dpi_), 0));
  if (big) SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big.Get()));
  if (small) SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.Get()));
  if (big) big_icon_ = std::move(big);
  if (small) small_icon_ = std::move(small);
}

MeasuredText TForm1::MeasureText() const {
  MeasuredText text;
  const MeasuringDC dc(Handle(), control_font_.Get());
  if (dc.Get() == nullptr) return text;
  for (const ControlDesign& design : kControls) {
    if (design.fit != Fit::Text || design.text == nullptr) continue;
    SIZE size{};
    GetTextExtentPoint32W(dc.Get(), design.text, lstrlenW(design.text), &size);
    text[design.control] = TextExtent{.width = size.cx, .height = size.cy};
  }
  TEXTMETRICW metrics{};
  if (GetTextMetricsW(dc.Get(), &metrics)) text.line_height = metrics.tmHeight;
  return text;
}

FormLayout TForm1::CurrentLayout() const {
  RECT client{};
  GetClientRect(Handle(), &client);
  return LayOutForm(dpi_, client.right, client.bottom, measured_);
}

void TForm1::LayOut() {
  // Still being made: the controls come last.
  if (HandleOf(kControls.back().control) == nullptr) return;
  const FormLayout form = CurrentLayout();
  for (const ControlDesign& design : kControls) {
    HWND control = HandleOf(design.control);
    Box box = form[design.control];
    // A drop-down list's window is as tall as the open list.
    if (IsDropDownList(design)) box.height = DropDownCtrl(control).OpenHeight(box.height, dpi_);
    Place(control, box);
  }
}

void TForm1::PublishFonts() noexcept {
  const auto face = static_cast<INT_PTR>(font_face_.Get());
  SetProp(Handle(), automation::kFontHeightProp, Scale(kWindowFontHeight, dpi_));
  SetProp(Handle(), automation::kFontFaceAtomProp, face);
  for (const ControlDesign& design : kControls) {
    SetProp(HandleOf(design.control), automation::kFontHeightProp, Scale(kControlFontHeight, dpi_));
    SetProp(HandleOf(design.control), automation::kFontFaceAtomProp, face);
  }
}

void TForm1::WithdrawFonts() noexcept {
  const auto withdraw = [](HWND window) {
    if (window == nullptr) return;
    RemovePropW(window, automation::kFontHeightProp);
    RemovePropW(window, automation::kFontFaceAtomProp);
  };
  withdraw(Handle());
  for (const ControlDesign& design : kControls) withdraw(HandleOf(design.control));
}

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
  const FormLayout form = LayOutForm(dpi_, 0, 0, measured_);
  const RECT frame =
      WindowRectForClient(form.min_client_width, form.min_client_height, kStyle, kExStyle, dpi_);
  limits->ptMinTrackSize = POINT{frame.right, frame.bottom};
}

void TForm1::OnDpiChanged(UINT dpi, const RECT& suggested) {
  dpi_ = dpi;
  ApplyDpi();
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

HFONT TForm1::OnGetFont(HWND /*window*/) { return window_font_.Get(); }

void TForm1::OnDestroy(HWND /*window*/) {
  WithdrawFonts();
  PostQuitMessage(0);
}

void TForm1::OnNcDestroy(HWND window) {
  FORWARD_WM_NCDESTROY(window, DefWindowProcW);
  // BaseWindow lets go of the window next; the controls went before it.
  for (const ControlDesign& design : kControls) HandleOf(design.control) = nullptr;
  focus_ = nullptr;
}

}  // namespace orbelin::win32
