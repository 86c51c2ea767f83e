// Sizes are designed at 96 DPI and scaled to the monitor's DPI. The calls that know about
// per-monitor DPI exist only on Windows 10; elsewhere the system DPI stands in.
#pragma once

#include "os/win32/WinApi.h"

namespace orbelin::win32 {

inline constexpr UINT kDesignDpi = 96;

// A length designed at 96 DPI, at dpi (rounded to the nearest pixel; negative font heights too).
[[nodiscard]] inline int Scale(int designed, UINT dpi) noexcept {
  return MulDiv(designed, static_cast<int>(dpi), static_cast<int>(kDesignDpi));
}

// The DPI the window is drawn at.
[[nodiscard]] UINT DpiOf(HWND window) noexcept;

// The window rectangle (at 0, 0) whose client area is width x height for this style at dpi.
[[nodiscard]] RECT WindowRectForClient(int width, int height, DWORD style, DWORD ex_style,
                                       UINT dpi) noexcept;

// GetSystemMetrics for a given DPI.
[[nodiscard]] int SystemMetric(int index, UINT dpi) noexcept;

}  // namespace orbelin::win32
