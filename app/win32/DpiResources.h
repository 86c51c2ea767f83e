// What the main window holds for the DPI it is drawn at: its fonts and icons, its texts as they
// measure in the controls' font, and its fonts published for other processes to read. The window
// makes them anew whenever it moves to a monitor with another DPI.
#pragma once

#include "os/win32/WinApi.h"

#include "app/win32/ControlHelpers.h"
#include "app/win32/Dpi.h"
#include "app/win32/Handles.h"
#include "app/win32/Layout.h"

namespace orbelin::win32 {

// The program's icon at width x height pixels, loaded with flags (LR_SHARED: the system's own
// copy, which is never destroyed); nullptr when there is none of that size.
[[nodiscard]] HICON LoadProgramIcon(HINSTANCE instance, int width, int height, UINT flags) noexcept;

class DpiResources {
 public:
  explicit DpiResources(HINSTANCE instance) noexcept : instance_(instance) {}

  // Begins at the DPI the window was made at. The face name's global atom, which the published
  // fonts give, is added here and deleted with this object.
  void Start(UINT dpi) noexcept;

  // The fonts for dpi: the controls' font given to every control, the old fonts deleted only
  // after that, and the controls' texts measured in the new one.
  void MakeFonts(UINT dpi, HWND window, const ControlHandles& controls);

  // The window's big and small icons for the DPI; a size that cannot be loaded keeps its icon.
  void UpdateIcons(HWND window) noexcept;

  // The fonts of the window and of every control as the properties of Automation.h, for the
  // window's tests and the end-to-end tests to read.
  void PublishFonts(HWND window, const ControlHandles& controls) const noexcept;
  // Removes those properties again, which must be done before the windows go.
  static void WithdrawFonts(HWND window, const ControlHandles& controls) noexcept;

  [[nodiscard]] UINT Dpi() const noexcept { return dpi_; }
  // The texts the layout grows the controls to.
  [[nodiscard]] const MeasuredText& Measured() const noexcept { return measured_; }
  // The window's own font, which WM_GETFONT gives.
  [[nodiscard]] HFONT WindowFont() const noexcept { return window_font_.Get(); }

 private:
  [[nodiscard]] MeasuredText MeasureText(HWND window) const;

  HINSTANCE instance_;
  UINT dpi_ = kDesignDpi;
  MeasuredText measured_;  // the labels' text and a line, in the controls' font at dpi_
  UniqueFont window_font_;
  UniqueFont control_font_;
  UniqueIcon big_icon_;
  UniqueIcon small_icon_;
  UniqueGlobalAtom font_face_;
};

}  // namespace orbelin::win32
