// Owning wrappers for Win32 handles, so that every early return and every exception closes what
// was opened.
#pragma once

#include "os/win32/WinApi.h"
#include <combaseapi.h>

#include <cstdint>
#include <utility>

namespace orbelin::win32 {

// Traits say what "no handle" looks like and how to give one back to the system (HandleTraits
// below); the wrapper only does the bookkeeping.
template <typename Traits>
class UniqueHandle {
 public:
  using Type = typename Traits::Type;

  UniqueHandle() noexcept = default;
  explicit UniqueHandle(Type handle) noexcept : handle_(handle) {}
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  ~UniqueHandle() { Reset(); }

  [[nodiscard]] Type Get() const noexcept { return handle_; }
  [[nodiscard]] bool Valid() const noexcept { return handle_ != Traits::Invalid(); }
  explicit operator bool() const noexcept { return Valid(); }

  // Gives up ownership without closing.
  [[nodiscard]] Type Release() noexcept { return std::exchange(handle_, Traits::Invalid()); }

  // Closes the current handle (if any), ignoring how that went, and takes the new one.
  void Reset(Type handle = Traits::Invalid()) noexcept {
    const Type old = std::exchange(handle_, handle);
    if (old != Traits::Invalid()) Traits::Close(old);
  }

  // Closes now and says whether the system accepted it: for a file just written, a failed close
  // can mean lost data, which the destructor would have to swallow.
  [[nodiscard]] bool Close() noexcept {
    const Type old = std::exchange(handle_, Traits::Invalid());
    return old == Traits::Invalid() || Traits::Close(old);
  }

 private:
  Type handle_ = Traits::Invalid();
};

// What "no handle" is for a kind of handle: null (or zero, for an atom), or, for what CreateFileW
// (and FindFirstFileW) give, INVALID_HANDLE_VALUE.
enum class NoHandle : std::uint8_t { Null, InvalidHandleValue };

// The one way a kind of handle is declared, here and in the window: traits that derive from
// HandleTraits, which says what the handle's type is and what "no handle" is, and add Close, which
// gives a handle back to the system and tells whether the system took it.
template <typename T, NoHandle none = NoHandle::Null>
struct HandleTraits {
  using Type = T;
  static Type Invalid() noexcept {
    if constexpr (none == NoHandle::InvalidHandleValue) {
      return INVALID_HANDLE_VALUE;
    } else {
      return Type{};
    }
  }
};

// What CreateFileW gives: INVALID_HANDLE_VALUE on failure, not null.
struct FileHandleTraits : HandleTraits<HANDLE, NoHandle::InvalidHandleValue> {
  static bool Close(HANDLE handle) noexcept { return CloseHandle(handle) != FALSE; }
};

// What CreateFileMappingW gives: null on failure, unlike CreateFileW.
struct MappingHandleTraits : HandleTraits<HANDLE> {
  static bool Close(HANDLE handle) noexcept { return CloseHandle(handle) != FALSE; }
};

// What MapViewOfFile gives; it goes back through UnmapViewOfFile.
struct MappedViewTraits : HandleTraits<void*> {
  static bool Close(void* view) noexcept { return UnmapViewOfFile(view) != FALSE; }
};

// Text the shell allocated for the caller (a known folder's path); it goes back through
// CoTaskMemFree, which cannot fail.
struct ShellTextTraits : HandleTraits<wchar_t*> {
  static bool Close(wchar_t* text) noexcept {
    CoTaskMemFree(text);
    return true;
  }
};

using FileHandle = UniqueHandle<FileHandleTraits>;
using MappingHandle = UniqueHandle<MappingHandleTraits>;
using MappedView = UniqueHandle<MappedViewTraits>;
using ShellText = UniqueHandle<ShellTextTraits>;

}  // namespace orbelin::win32
