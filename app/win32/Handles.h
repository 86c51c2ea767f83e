// Owners for the few system handles the window keeps, so that every path releases them. They use
// the system layer's owner, and declare the window's own kinds of handle as the system layer
// declares its kinds.
#pragma once

#include "os/win32/Handle.h"
#include "os/win32/WinApi.h"

namespace orbelin::win32 {

struct FontTraits : HandleTraits<HFONT> {
  static bool Close(HFONT font) noexcept { return DeleteObject(font) != FALSE; }
};

struct IconTraits : HandleTraits<HICON> {
  static bool Close(HICON icon) noexcept { return DestroyIcon(icon) != FALSE; }
};

struct HookTraits : HandleTraits<HHOOK> {
  static bool Close(HHOOK hook) noexcept { return UnhookWindowsHookEx(hook) != FALSE; }
};

struct GlobalAtomTraits : HandleTraits<ATOM> {
  // GlobalDeleteAtom gives 0 when it succeeds.
  static bool Close(ATOM atom) noexcept { return GlobalDeleteAtom(atom) == 0; }
};

using UniqueFont = UniqueHandle<FontTraits>;
using UniqueIcon = UniqueHandle<IconTraits>;
using UniqueHook = UniqueHandle<HookTraits>;
using UniqueGlobalAtom = UniqueHandle<GlobalAtomTraits>;

// A window's device context for measuring, with a font selected into it for as long as it lives.
class MeasuringDc {
 public:
  MeasuringDc(HWND window, HFONT font) noexcept
      : window_(window), dc_(GetDC(window)), previous_(dc_ ? SelectObject(dc_, font) : nullptr) {}
  MeasuringDc(const MeasuringDc&) = delete;
  MeasuringDc& operator=(const MeasuringDc&) = delete;
  MeasuringDc(MeasuringDc&&) = delete;
  MeasuringDc& operator=(MeasuringDc&&) = delete;
  ~MeasuringDc() {
    if (dc_ == nullptr) return;
    if (previous_ != nullptr) SelectObject(dc_, previous_);
    ReleaseDC(window_, dc_);
  }
  [[nodiscard]] HDC Get() const noexcept { return dc_; }

 private:
  HWND window_;
  HDC dc_;
  HGDIOBJ previous_;
};

}  // namespace orbelin::win32
