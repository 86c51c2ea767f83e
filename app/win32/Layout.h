// Where the main window's controls go, as plain arithmetic so it can be checked without a screen.
// Everything is designed at 96 DPI (app/win32/Controls.h); text measured with the real font can
// only make a control larger, never smaller, and whatever grows pushes the controls below it down.
#pragma once

#include <array>
#include <cstddef>

#include "app/win32/Controls.h"

namespace orbelin::win32 {

struct TextExtent {
  int width = 0;
  int height = 0;
};

// What the layout needs to know about the text, measured with the controls' font at the DPI.
struct MeasuredText {
  std::array<TextExtent, kControlCount> text{};  // each control's own text, where it fits to it
  int line_height = 0;                           // one line of the controls' font

  [[nodiscard]] TextExtent& operator[](Control control) noexcept {
    return text[static_cast<std::size_t>(control)];
  }
};

struct FormLayout {
  std::array<Box, kControlCount> boxes{};  // a drop-down list's is the closed list
  int min_client_width = 0;
  int min_client_height = 0;

  [[nodiscard]] Box& operator[](Control control) noexcept {
    return boxes[static_cast<std::size_t>(control)];
  }
  [[nodiscard]] const Box& operator[](Control control) const noexcept {
    return boxes[static_cast<std::size_t>(control)];
  }
};

// The controls for a client area of client_width x client_height at dpi.
[[nodiscard]] FormLayout LayOutForm(unsigned dpi, int client_width, int client_height,
                                    const MeasuredText& text) noexcept;

}  // namespace orbelin::win32
