// Owners for the few system handles the window keeps, so that every path releases them.
#pragma once

#include <windows.h>

#include <utility>

namespace orbelin::win32 {

// Owns one handle and releases it with Release(handle) when it goes.
template <class Handle, auto Release>
class Unique {
 public:
  Unique() noexcept = default;
  explicit Unique(Handle handle) noexcept : handle_(handle) {}
  Unique(Unique&& other) noexcept : handle_(std::exchange(other.handle_, Handle{})) {}
  Unique& operator=(Unique&& other) noexcept {
    if (this != &other) reset(std::exchange(other.handle_, Handle{}));
    return *this;
  }
  Unique(const Unique&) = delete;
  Unique& operator=(const Unique&) = delete;
  ~Unique() { reset(); }

  [[nodiscard]] Handle get() const noexcept { return handle_; }
  explicit operator bool() const noexcept { return handle_ != Handle{}; }
  void reset(Handle handle = Handle{}) noexcept {
    if (handle_ != Handle{}) Release(handle_);
    handle_ = handle;
  }

 private:
  Handle handle_{};
};

inline void DeleteFont(HFONT font) noexcept { DeleteObject(font); }
inline void DeleteIcon(HICON icon) noexcept { DestroyIcon(icon); }
inline void DeleteHook(HHOOK hook) noexcept { UnhookWindowsHookEx(hook); }
inline void DeleteAtom(ATOM atom) noexcept { GlobalDeleteAtom(atom); }

using UniqueFont = Unique<HFONT, DeleteFont>;
using UniqueIcon = Unique<HICON, DeleteIcon>;
using UniqueHook = Unique<HHOOK, DeleteHook>;
using UniqueGlobalAtom = Unique<ATOM, DeleteAtom>;

// A window's device context for measuring, with a font selected into it for as long as it lives.
class MeasuringDC {
 public:
  MeasuringDC(HWND window, HFONT font) noexcept
      : window_(window), dc_(GetDC(window)), previous_(dc_ ? SelectObject(dc_, font) : nullptr) {}
  MeasuringDC(const MeasuringDC&) = delete;
  MeasuringDC& operator=(const MeasuringDC&) = delete;
  ~MeasuringDC() {
    if (dc_ == nullptr) return;
    if (previous_ != nullptr) SelectObject(dc_, previous_);
    ReleaseDC(window_, dc_);
  }
  [[nodiscard]] HDC get() const noexcept { return dc_; }

 private:
  HWND window_;
  HDC dc_;
  HGDIOBJ previous_;
};

}  // namespace orbelin::win32
