#include "app/win32/Dpi.h"

namespace orbelin::win32 {
namespace {

// A function of a DLL that every Windows program has loaded anyway, or nullptr on an older
// Windows. Looked up by name so that Orbelin.exe still starts where it is missing.
template <class Function>
Function SystemFunction(const wchar_t* module, const char* name) noexcept {
  const HMODULE loaded = GetModuleHandleW(module);
  if (loaded == nullptr) return nullptr;
  // The detour through void(*)() is the sanctioned way between unrelated function pointer types.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(loaded, name)));
}

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);
using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);

UINT SystemDpi() noexcept {
  const HDC screen = GetDC(nullptr);
  if (screen == nullptr) return kDesignDpi;
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : kDesignDpi;
}

}  // namespace

UINT DpiOf(HWND window) noexcept {
  static const auto getDpiForWindow =
      SystemFunction<GetDpiForWindowFn>(L"user32.dll", "GetDpiForWindow");
  if (getDpiForWindow != nullptr && window != nullptr) {
    const UINT dpi = getDpiForWindow(window);
    if (dpi != 0) return dpi;
  }
  return SystemDpi();
}

RECT WindowRectForClient(int width, int height, DWORD style, DWORD exStyle, UINT dpi) noexcept {
  static const auto adjustForDpi =
      SystemFunction<AdjustWindowRectExForDpiFn>(L"user32.dll", "AdjustWindowRectExForDpi");
  RECT rect{0, 0, width, height};
  if (adjustForDpi == nullptr || !adjustForDpi(&rect, style, FALSE, exStyle, dpi)) {
    rect = RECT{0, 0, width, height};
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);
  }
  return RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top};
}

int SystemMetric(int index, UINT dpi) noexcept {
  static const auto metricForDpi =
      SystemFunction<GetSystemMetricsForDpiFn>(L"user32.dll", "GetSystemMetricsForDpi");
  if (metricForDpi != nullptr) return metricForDpi(index, dpi);
  return GetSystemMetrics(index);
}

void RestrictDllSearchToSystem() noexcept {
  // Present on Windows 8 and later, and on Windows 7 with its loader update.
  static const auto setDirectories =
      SystemFunction<SetDefaultDllDirectoriesFn>(L"kernel32.dll", "SetDefaultDllDirectories");
  if (setDirectories != nullptr) setDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  // The working directory is never searched either, whatever the system's default.
  SetDllDirectoryW(L"");
}

}  // namespace orbelin::win32
