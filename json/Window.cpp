// The read window: filling it from the file, and its marks for AddressSanitizer.
#include "json/Window.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

// Under AddressSanitizer the window marks the part of its buffer that holds nothing.
#if defined(__SANITIZE_ADDRESS__)
#define ORBELIN_ASAN
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORBELIN_ASAN
#endif
#endif
#ifdef ORBELIN_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace orbelin {

void Window::Hold(std::size_t from, std::size_t to) {
  to = std::min(to, size_);
  if (from >= start_ && to <= end_) return;
  if (from < start_ || from > end_) start_ = end_ = from;
  const std::size_t kept = end_ - from;
  const std::size_t wanted = std::max(to - from, kept + kWindowPiece);
  Unpoison();
  if (wanted > capacity_) {
    const std::size_t capacity = std::max(wanted, capacity_ * 2);
    auto grown = std::make_unique_for_overwrite<unsigned char[]>(capacity);
    if (kept != 0) std::memcpy(grown.get(), At(from), kept);
    buffer_ = std::move(grown);
    capacity_ = capacity;
  } else if (kept != 0 && from != start_) {
    std::memmove(buffer_.get(), At(from), kept);
  }
  start_ = from;
  const std::size_t read = std::min(capacity_ - kept, size_ - end_);
  content_->CopyBytes(end_, read, reinterpret_cast<char*>(buffer_.get() + kept));
  end_ += read;
  Poison();
}

// The bytes past those the window holds may not be read, as the bytes past a file's end may not.
void Window::Poison() const noexcept {
#ifdef ORBELIN_ASAN
  const std::size_t used = end_ - start_;
  ASAN_POISON_MEMORY_REGION(buffer_.get() + used, capacity_ - used);
#endif
}

void Window::Unpoison() const noexcept {
#ifdef ORBELIN_ASAN
  ASAN_UNPOISON_MEMORY_REGION(buffer_.get(), capacity_);
#endif
}

}  // namespace orbelin
