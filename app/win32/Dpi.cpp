// The DPI a window is drawn at and the sizes the system gives for it, with the calls of newer
// Windows versions where they are there.
#include "app/win32/Dpi.h"

#include "app/win32/SystemFunction.h"

namespace orbelin::win32 {
namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);

UINT SystemDpi() noexcept {
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return kDesignDpi;
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // A reading of zero or less would break later scaling, so the design DPI replaces it.
  return dpi > 0 ? static_cast<UINT>(dpi) : kDesignDpi;
}

}  // namespace

UINT DpiOf(HWND window) noexcept {
  // Looked up on the first call only; the static keeps the result, null included.
  static const auto get_dpi_for_window =
      SystemFunction<GetDpiForWindowFn>(L"user32.dll", "GetDpiForWindow");
  if (get_dpi_for_window != nullptr && window != nullptr) {
    const UINT dpi = get_dpi_for_window(window);
    // The system call gives 0 for an invalid window, which then falls through to the system DPI.
    if (dpi != 0) return dpi;
  }
  return SystemDpi();
}

RECT WindowRectForClient(int width, int height, DWORD style, DWORD ex_style, UINT dpi) noexcept {
  static const auto adjust_for_dpi =
      SystemFunction<AdjustWindowRectExForDpiFn>(L"user32.dll", "AdjustWindowRectExForDpi");
  RECT rect{0, 0, width, height};
  if (adjust_for_dpi == nullptr || !adjust_for_dpi(&rect, style, FALSE, ex_style, dpi)) {
    // Starts again from the bare client size, in case the failed call changed the rectangle. The
    // older call below takes no DPI.
    rect = RECT{0, 0, width, height};
    AdjustWindowRectEx(&rect, style, FALSE, ex_style);
  }
  // The frame reaches left of and above the client origin, so the corner is moved back to zero:
  // (-8, -31, 636, 450) becomes (0, 0, 644, 481).
  return RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top};
}

int SystemMetric(int index, UINT dpi) noexcept {
  static const auto metric_for_dpi =
      SystemFunction<GetSystemMetricsForDpiFn>(L"user32.dll", "GetSystemMetricsForDpi");
  if (metric_for_dpi != nullptr) return metric_for_dpi(index, dpi);
  // On this path dpi has no effect on the result.
  return GetSystemMetrics(index);
}

}  // namespace orbelin::win32
