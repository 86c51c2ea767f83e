// What JSON makes of each ASCII byte: blanks, operators, digits, the letters that may follow a
// backslash and hex digits, written once for the scan kernels and the reader alike; and the table
// of byte classes built from them, from which the kernels make a block's masks.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace orbelin::scan {

constexpr bool IsBlank(unsigned char c) noexcept {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}
constexpr bool IsOperator(unsigned char c) noexcept {
  return c == '{' || c == '}' || c == '[' || c == ']' || c == ',' || c == ':';
}
constexpr bool IsDigit(unsigned char c) noexcept { return c >= '0' && c <= '9'; }

constexpr int HexValue(unsigned char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The letters that may follow a backslash in a string.
inline constexpr std::string_view kEscapeLetters = "\"\\/bfnrtu";
constexpr bool IsEscapeLetter(unsigned char c) noexcept {
  return kEscapeLetters.find(static_cast<char>(c)) != std::string_view::npos;
}

// A byte's classes, a bit each, as a block's masks hold them. Bytes from 0x80 up belong to none.
enum Class : unsigned char {
  kQuote = 1,
  kBackslash = 2,
  kControl = 4,
  kBlank = 8,
  kOperator = 16,
  kEscapeLetter = 32,
  kU = 64,
  kHex = 128,
};

// The classes of the bytes 0x00 to 0x7F.
struct ClassTable {
  std::array<unsigned char, 128> classes{};
  constexpr ClassTable() {
    for (std::size_t b = 0; b < classes.size(); ++b) {
      const auto c = static_cast<unsigned char>(b);
      unsigned bits = 0;
      if (c == '"') bits |= kQuote;
      if (c == '\\') bits |= kBackslash;
      if (c < 0x20) bits |= kControl;
      if (IsBlank(c)) bits |= kBlank;
      if (IsOperator(c)) bits |= kOperator;
      if (IsEscapeLetter(c)) bits |= kEscapeLetter;
      if (c == 'u') bits |= kU;
      if (HexValue(c) >= 0) bits |= kHex;
      classes.at(b) = static_cast<unsigned char>(bits);
    }
  }
};
inline constexpr ClassTable kClasses;

}  // namespace orbelin::scan
