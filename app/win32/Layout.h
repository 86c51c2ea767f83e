// Where the main window's controls go, as plain arithmetic so it can be checked without a screen.
// Everything is designed at 96 DPI; text measured with the real font can only make a control
// larger, never smaller, and whatever grows pushes the controls below it down.
#pragma once

namespace orbelin::win32 {

struct Box {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  [[nodiscard]] int Right() const noexcept { return x + width; }
  [[nodiscard]] int Bottom() const noexcept { return y + height; }
  bool operator==(const Box&) const = default;
};

struct TextExtent {
  int width = 0;
  int height = 0;
};

// What the layout needs to know about the text, measured with the controls' font at the DPI.
struct MeasuredText {
  TextExtent label1;   // "1. Input the token"
  TextExtent label2;   // "2. Select the profile of your Feeds"
  int lineHeight = 0;  // one line of the controls' font
};

struct FormLayout {
  Box Label1;
  Box Label2;
  Box txtToken;
  Box btnSave;
  Box cbb;  // the closed drop-down list, without its list
  int minClientWidth = 0;
  int minClientHeight = 0;
};

inline constexpr int kClientWidth = 628;
inline constexpr int kClientHeight = 442;

// The controls for a client area of clientWidth x clientHeight at dpi.
[[nodiscard]] FormLayout LayOutForm(unsigned dpi, int clientWidth, int clientHeight,
                                    const MeasuredText& text) noexcept;

}  // namespace orbelin::win32
