// The UTF-8 check, and conversion between UTF-8 and UTF-16.
#include "os/Utf.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace orbelin {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one well-formed UTF-8 sequence at text[i]; returns its length, or 0 when ill-formed.
std::size_t DecodeOne(std::string_view text, std::size_t i, char32_t& out) noexcept {
  // The caller keeps i below text.size(), since the first byte is read before any length check.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    out = b0;
    return 1;
  }
  std::size_t length = 0;
  // The smallest code point that needs this many bytes; a smaller result is an overlong form.
  char32_t min = 0;
  // C0 and C1 could only begin overlong forms, so two-byte leads start at C2.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    out = b0 & 0x1Fu;
    min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    out = b0 & 0x0Fu;
    min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    out = b0 & 0x07u;
    min = 0x10000;
  } else {
    return 0;
  }
  if (text.size() - i < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char b = byte(i + k);
    if ((b & 0xC0u) != 0x80u) return 0;
    out = (out << 6) | (b & 0x3Fu);
  }
  // E0 80 80 decodes to 0, below 0x800, and ED A0 80 to the surrogate D800; both are refused here.
  if (out < min || out > 0x10FFFF || (out >= 0xD800 && out <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) noexcept {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* const end = p + bytes.size();
  while (p != end) {
    // Settings files are mostly ASCII: skip eight such bytes at a time.
    while (end - p >= 8) {
      // Copied rather than read through a cast pointer, as p may be unaligned. Byte order does not
      // matter to the mask, which tests the top bit of each byte.
      std::uint64_t word = 0;
      std::memcpy(&word, p, sizeof word);
      if ((word & 0x8080808080808080ull) != 0) break;
      p += 8;
    }
    if (p == end) break;
    const std::size_t length = Utf8SequenceLength(p, end);
    if (length == 0) return false;
    p += length;
  }
  return true;
}

void AppendUtf8(std::string& out, char32_t code_point) {
  std::array<unsigned char, 4> bytes{};
  const unsigned char* end = EncodeUtf8(bytes.data(), code_point);
  out.append(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::size_t>(end - bytes.data()));
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  // Enough for any input: no sequence gives more units than it has bytes.
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t cp = 0;
    std::size_t length = DecodeOne(text, i, cp);
    if (length == 0) {
      cp = kReplacement;
      // Only one byte is skipped, so a good character after a broken sequence survives: E2 82 41
      // gives U+FFFD twice, then "A".
      length = 1;
    }
    i += length;
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600, whose upper bits 0x3D give D83D and lower ten bits 0x200 give DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      // The low surrogate is used up as well; the loop steps past the high one.
      ++i;
    }
    AppendUtf8(out, cp);  // an unpaired surrogate becomes U+FFFD there
  }
  return out;
}

// Agrees with Utf8ToUtf16 for well-formed text only: a stray continuation byte counts as nothing
// here but becomes one U+FFFD there.
std::size_t Utf16Length(std::string_view text) noexcept {
  std::size_t units = 0;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if ((b & 0xC0u) != 0x80u) ++units;  // a lead byte or ASCII: one code point starts
    if (b >= 0xF0) ++units;             // four-byte forms need a surrogate pair
  }
  return units;
}

}  // namespace orbelin
