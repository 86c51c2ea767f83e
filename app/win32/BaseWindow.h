// A window's life, written once for every window class of the program: the class registered, the
// window made with its object's address, that object found again from each message, and the two
// let go of each other when the window ends. A window class derives from BaseWindow<itself> and
// gives, where BaseWindow can reach them (public, or private with BaseWindow a friend):
//   static constexpr const wchar_t* kClassName;          the name its windows are registered by
//   static void DescribeClass(HINSTANCE, WNDCLASSEXW&);  the class's icons, cursor and background
//   LRESULT HandleMessage(UINT, WPARAM, LPARAM);         every message after WM_NCCREATE, with
//                                                        WM_NCDESTROY the last
#pragma once

#include "os/win32/WinApi.h"

namespace orbelin::win32 {

// How a top-level window is made, apart from its class.
struct WindowFrame {
  DWORD ex_style = 0;
  const wchar_t* title = nullptr;
  DWORD style = 0;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

template <class Derived>
class BaseWindow {
 public:
  // The window keeps the object's address, so the object stays where it was made. Deleted, these
  // make nothing, which the check of who may make a CRTP base does not tell from a constructor.
  BaseWindow(const BaseWindow&) = delete;  // NOLINT(bugprone-crtp-constructor-accessibility)
  BaseWindow& operator=(const BaseWindow&) = delete;
  BaseWindow(BaseWindow&&) = delete;  // NOLINT(bugprone-crtp-constructor-accessibility)
  BaseWindow& operator=(BaseWindow&&) = delete;

  // nullptr before the window is made and once it has gone.
  [[nodiscard]] HWND Handle() const noexcept { return handle_; }

 protected:
  // Derived has ended its window by now (Destroy), while its handlers could still take the last
  // messages. Should a window outlive it all the same, it is cut off from the object first.
  ~BaseWindow() {
    if (handle_ == nullptr) return;
    SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
    DestroyWindow(handle_);
  }

  // Registers Derived's class, unless the instance has it already, and makes the window, which
  // has this object's handlers from WM_NCCREATE on. False when either cannot be done.
  [[nodiscard]] bool MakeWindow(HINSTANCE instance, const WindowFrame& frame) noexcept {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    if (!GetClassInfoExW(instance, Derived::kClassName, &window_class)) {
      window_class = WNDCLASSEXW{};
      window_class.cbSize = sizeof window_class;
      window_class.lpfnWndProc = WindowProc;
      window_class.hInstance = instance;
      Derived::DescribeClass(instance, window_class);
      window_class.lpszClassName = Derived::kClassName;
      if (RegisterClassExW(&window_class) == 0) return false;
    }
    // The object's address as Derived, the type WindowProc takes it back as.
    return CreateWindowExW(frame.ex_style, Derived::kClassName, frame.title, frame.style, frame.x,
                           frame.y, frame.width, frame.height, nullptr, nullptr, instance,
                           static_cast<Derived*>(this)) != nullptr;
  }

  // Ends the window. Derived calls it from its own destructor, so that its handlers still take
  // the window's last messages.
  void Destroy() noexcept {
    if (handle_ != nullptr) DestroyWindow(handle_);
  }

 private:
  // Only Derived, the class that names itself as the argument, is made from it.
  friend Derived;
  BaseWindow() = default;

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam,
                                     LPARAM lparam) noexcept {
    // The window's own data, and the creation data of WM_NCCREATE, are pointers passed as numbers.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    auto* self = reinterpret_cast<Derived*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCCREATE) {
      // NOLINTNEXTLINE(performance-no-int-to-ptr)
      self = static_cast<Derived*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
      self->handle_ = window;
    }
    // The few messages before WM_NCCREATE, and any after the object let go.
    if (self == nullptr) return DefWindowProcW(window, message, wparam, lparam);
    LRESULT result = 0;
    try {
      result = self->HandleMessage(message, wparam, lparam);
    } catch (...) {
      // Nothing may unwind through the system's code. The handlers report their own failures;
      // what is left here is running out of memory while laying out, which the default handles.
      result = DefWindowProcW(window, message, wparam, lparam);
    }
    if (message == WM_NCDESTROY) {
      // The window's last message: it no longer names the object, nor the object it.
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      self->handle_ = nullptr;
    }
    return result;
  }

  HWND handle_ = nullptr;
};

}  // namespace orbelin::win32
