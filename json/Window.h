// The read window: the reader reads the text through a buffer it fills from the file a large piece
// at a time and uses again and again. A file's pages are then never made present one by one in a
// view, which costs more than copying them; the view is only used afterwards, for the few values
// read from the document. The window holds the turn being scanned, with a margin after it for the
// scalars that begin there, and grows where a scalar is longer than that.
//
// Nothing is promised after the last byte the window holds. Under AddressSanitizer the part of
// the buffer that holds nothing is marked, so that a read past the bytes the window holds is
// caught as a read past a file's end would be.
#pragma once

#include <cstddef>
#include <memory>

#include "core/Os.h"

namespace orbelin {

#ifndef ORBELIN_JSON_SMALL_WINDOW
inline constexpr std::size_t kWindowPiece =
    std::size_t{64} * 1024;                // bytes read at a time, at least
inline constexpr std::size_t kAhead = 64;  // bytes held past a turn
#else
// Tiny, for tests and the fuzz targets: every text of more than a few bytes then crosses the
// window's edges.
inline constexpr std::size_t kWindowPiece = 16;
inline constexpr std::size_t kAhead = 8;
#endif
static_assert(kAhead >= 6, "a literal and the byte after it must fit in the margin");

class Window {
 public:
  explicit Window(const FileContent& content) noexcept
      : content_(&content), size_(content.size()) {}
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  Window(Window&&) = delete;
  Window& operator=(Window&&) = delete;
  ~Window() { Unpoison(); }

  // The size of the whole text.
  [[nodiscard]] std::size_t TextSize() const noexcept { return size_; }

  // The byte at offset at of the text, which the window holds.
  [[nodiscard]] const unsigned char* At(std::size_t at) const noexcept {
    return buffer_.get() + (at - start_);
  }
  // Just past the last byte the window holds.
  [[nodiscard]] const unsigned char* End() const noexcept { return At(end_); }
  // Whether the text goes on past the last byte the window holds.
  [[nodiscard]] bool TextGoesOn() const noexcept { return end_ < size_; }

  // Makes the window hold the bytes [from, to), to at most the end of the text. What it holds from
  // `from` on stays, moved to its front, and as much as fits is read after it.
  void Hold(std::size_t from, std::size_t to);

  // Makes the window hold a piece more after what it holds, keeping all of that.
  void Grow() { Hold(start_, end_ + kWindowPiece); }

 private:
  void Poison() const noexcept;
  void Unpoison() const noexcept;

  const FileContent* content_;
  std::size_t size_;
  // A buffer, and the offsets of the text's bytes it holds, [start_, end_).
  std::unique_ptr<unsigned char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t start_ = 0;
  std::size_t end_ = 0;
};

}  // namespace orbelin
