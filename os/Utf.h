// UTF-8 inside, UTF-16 at the Win32 boundary.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orbelin {

// True when the bytes are well-formed UTF-8: no overlong forms, no surrogates, nothing past
// U+10FFFF, no truncated sequence.
bool IsValidUtf8(std::string_view bytes) noexcept;

// The length of the well-formed UTF-8 sequence that starts at p and ends before end, or 0 when the
// bytes there are ill-formed. Inline: the JSON reader checks a whole file with it.
inline std::size_t Utf8SequenceLength(const unsigned char* p, const unsigned char* end) noexcept {
  const unsigned char b0 = *p;
  if (b0 < 0x80) return 1;
  const auto left = static_cast<std::size_t>(end - p);
  // Second bytes are narrowed where overlong forms, surrogates or code points past U+10FFFF would
  // otherwise begin; every later byte is a plain continuation byte.
  const auto in = [](unsigned char b, unsigned lo, unsigned hi) { return b >= lo && b <= hi; };
  if (b0 >= 0xC2 && b0 <= 0xDF) return left >= 2 && in(p[1], 0x80, 0xBF) ? 2 : 0;
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (left < 3) return 0;
    const unsigned lo = b0 == 0xE0 ? 0xA0 : 0x80;
    const unsigned hi = b0 == 0xED ? 0x9F : 0xBF;
    return in(p[1], lo, hi) && in(p[2], 0x80, 0xBF) ? 3 : 0;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (left < 4) return 0;
    const unsigned lo = b0 == 0xF0 ? 0x90 : 0x80;
    const unsigned hi = b0 == 0xF4 ? 0x8F : 0xBF;
    return in(p[1], lo, hi) && in(p[2], 0x80, 0xBF) && in(p[3], 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

// Converts valid UTF-8; an ill-formed sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

// Converts UTF-16; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// The number of UTF-16 code units the UTF-8 text needs.
std::size_t Utf16Length(std::string_view text) noexcept;

// Writes the UTF-8 form of a code point at out, which has room for four bytes, and returns the
// end. A surrogate or anything past U+10FFFF is written as U+FFFD. Inline: the JSON reader decodes
// escapes with it.
inline unsigned char* EncodeUtf8(unsigned char* out, char32_t code_point) noexcept {
  char32_t cp = code_point;
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    *out++ = static_cast<unsigned char>(cp);
  } else if (cp < 0x800) {
    *out++ = static_cast<unsigned char>(0xC0 | (cp >> 6));
    *out++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out++ = static_cast<unsigned char>(0xE0 | (cp >> 12));
    *out++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
  } else {
    *out++ = static_cast<unsigned char>(0xF0 | (cp >> 18));
    *out++ = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
    *out++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// Appends the UTF-8 form of a code point, as EncodeUtf8 writes it.
void AppendUtf8(std::string& out, char32_t code_point);

}  // namespace orbelin
