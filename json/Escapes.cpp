// Decoding a string's escapes: runs without a backslash are copied whole, and each escape is
// written as the bytes it stands for, a \u (or a pair of them for a surrogate pair) as UTF-8.
#include "json/Escapes.h"

#include <cstdint>
#include <cstring>

#include "json/scan/Classes.h"
#include "os/Utf.h"

namespace orbelin {
namespace {

// Reads four hex digits; the caller has made sure that four bytes are there.
bool ReadHex4(const unsigned char* p, std::uint32_t& value) noexcept {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    const int digit = scan::HexValue(p[i]);
    if (digit < 0) return false;
    v = (v << 4) | static_cast<std::uint32_t>(digit);
  }
  value = v;
  return true;
}

}  // namespace

std::size_t DecodeEscapes(const unsigned char* p, std::size_t length, unsigned char* out) noexcept {
  const unsigned char* const end = p + length;
  unsigned char* const first = out;
  while (p != end) {
    const auto* const backslash =
        static_cast<const unsigned char*>(std::memchr(p, '\\', static_cast<std::size_t>(end - p)));
    const unsigned char* const run_end = backslash != nullptr ? backslash : end;
    std::memcpy(out, p, static_cast<std::size_t>(run_end - p));
    out += run_end - p;
    p = run_end;
    if (p == end) break;
    const unsigned char escape = p[1];
    p += 2;
    switch (escape) {
      case 'b':
        *out++ = '\b';
        break;
      case 'f':
        *out++ = '\f';
        break;
      case 'n':
        *out++ = '\n';
        break;
      case 'r':
        *out++ = '\r';
        break;
      case 't':
        *out++ = '\t';
        break;
      case 'u': {
        std::uint32_t cp = 0;
        (void)ReadHex4(p, cp);
        p += 4;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          // A high surrogate takes the low one right after it; without one it stands alone and
          // whatever follows is read as usual.
          std::uint32_t low = 0;
          if (end - p >= 6 && p[0] == '\\' && p[1] == 'u' && ReadHex4(p + 2, low) &&
              low >= 0xDC00 && low <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            p += 6;
          } else {
            cp = 0xFFFD;
          }
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
          cp = 0xFFFD;
        }
        out = EncodeUtf8(out, static_cast<char32_t>(cp));
        break;
      }
      default:  // '"', '\\' and '/' stand for themselves
        *out++ = escape;
        break;
    }
  }
  return static_cast<std::size_t>(out - first);
}

}  // namespace orbelin
