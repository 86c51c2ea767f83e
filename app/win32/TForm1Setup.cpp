// How the main window is put together and arranged: its class, the window and its controls, their
// fonts and icons at the window's DPI, and their places.
#include "app/win32/TForm1.h"

#include <cstddef>

#include "app/Texts.h"
#include "app/win32/BaseWindow.h"
#include "app/win32/Boxes.h"
#include "app/win32/ControlHelpers.h"
#include "app/win32/Controls.h"
#include "app/win32/Dpi.h"
#include "app/win32/DpiResources.h"
#include "app/win32/Layout.h"
#include "core/Error.h"

namespace orbelin::win32 {
namespace {

constexpr DWORD kStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
// A plain top-level window without an owner has the task-bar button and the Alt+Tab entry.
constexpr DWORD kExStyle = WS_EX_APPWINDOW;

}  // namespace

void TForm1::DescribeClass(HINSTANCE instance, WNDCLASSEXW& window_class) noexcept {
  window_class.hIcon = LoadProgramIcon(instance, GetSystemMetrics(SM_CXICON),
                                       GetSystemMetrics(SM_CYICON), LR_SHARED);
  window_class.hIconSm = LoadProgramIcon(instance, GetSystemMetrics(SM_CXSMICON),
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
  resources_.Start(DpiOf(Handle()));
  for (const ControlDesign& design : kControls)
    HandleOf(design.control) = MakeControl(Handle(), instance_, design);
  ApplyDpi(resources_.Dpi());

  const UINT dpi = resources_.Dpi();
  const RECT designed = WindowRectForClient(Scale(kClientWidth, dpi), Scale(kClientHeight, dpi),
                                            kStyle, kExStyle, dpi);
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

ControlHandles TForm1::Controls() noexcept {
  ControlHandles controls{};
  for (const ControlDesign& design : kControls)
    controls[static_cast<std::size_t>(design.control)] = HandleOf(design.control);
  return controls;
}

void TForm1::ApplyDpi(UINT dpi) {
  const ControlHandles controls = Controls();
  resources_.MakeFonts(dpi, Handle(), controls);
  const FormLayout form = LayOutForm(dpi, 0, 0, resources_.Measured());
  for (const ControlDesign& design : kControls) {
    if (IsDropDownList(design))
      DropDownCtrl(HandleOf(design.control)).SetClosedHeight(form[design.control].height);
  }
  resources_.PublishFonts(Handle(), controls);
  resources_.UpdateIcons(Handle());
}

void TForm1::LayOut() {
  // Still being made: the controls come last.
  if (HandleOf(kControls.back().control) == nullptr) return;
  RECT client{};
  GetClientRect(Handle(), &client);
  const UINT dpi = resources_.Dpi();
  const FormLayout form = LayOutForm(dpi, client.right, client.bottom, resources_.Measured());
  for (const ControlDesign& design : kControls) {
    HWND control = HandleOf(design.control);
    Box box = form[design.control];
    // A drop-down list's window is as tall as the open list.
    if (IsDropDownList(design)) box.height = DropDownCtrl(control).OpenHeight(box.height, dpi);
    Place(control, box);
  }
}

POINT TForm1::MinTrackSize() const noexcept {
  const UINT dpi = resources_.Dpi();
  const FormLayout form = LayOutForm(dpi, 0, 0, resources_.Measured());
  const RECT frame =
      WindowRectForClient(form.min_client_width, form.min_client_height, kStyle, kExStyle, dpi);
  return POINT{frame.right, frame.bottom};
}

}  // namespace orbelin::win32
