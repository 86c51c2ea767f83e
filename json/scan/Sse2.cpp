// The SSE2 form: sixteen bytes a vector, which every x86-64 processor has.
#include "json/scan/Forms.h"

#ifdef ORBELIN_SSE2
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "json/scan/Block.h"
#include "json/scan/Classes.h"

namespace orbelin::scan::sse2 {

inline __m128i Byte(unsigned char c) noexcept { return _mm_set1_epi8(static_cast<char>(c)); }
inline std::uint64_t Bits(__m128i a, __m128i b, __m128i c, __m128i d) noexcept {
  const auto bits = [](__m128i v) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v)));
  };
  return bits(a) | bits(b) << 16 | bits(c) << 32 | bits(d) << 48;
}
// The bytes k places back: the vector before's last k bytes, then v's first 16 - k.
template <int k>
inline __m128i Back(__m128i v, __m128i before) noexcept {
  return _mm_or_si128(_mm_slli_si128(v, k), _mm_srli_si128(before, 16 - k));
}

// Nonzero in each byte that the bytes before it want to be a continuation byte: a two-byte lead
// one back, a three-byte lead up to two back, a four-byte lead up to three back.
inline __m128i Wanted(__m128i v, __m128i before) noexcept {
  return _mm_or_si128(_mm_subs_epu8(Back<1>(v, before), Byte(0xBF)),
                      _mm_or_si128(_mm_subs_epu8(Back<2>(v, before), Byte(0xDF)),
                                   _mm_subs_epu8(Back<3>(v, before), Byte(0xEF))));
}

// 0xFF in each byte of v that breaks the rules of UTF-8.
inline __m128i Utf8Faults(__m128i v, __m128i before) noexcept {
  const __m128i back1 = Back<1>(v, before);
  // Signed, 0x80 to 0xBF are the bytes below -64; below -96 is 0x80 to 0x9F, below -112 is 0x80
  // to 0x8F.
  const __m128i continuation = _mm_cmplt_epi8(v, Byte(0xC0));
  const __m128i below_a0 = _mm_cmplt_epi8(v, Byte(0xA0));
  const __m128i below_90 = _mm_cmplt_epi8(v, Byte(0x90));
  const __m128i wanted = _mm_cmpgt_epi8(Wanted(v, before), _mm_setzero_si128());
  // Continuation bytes exactly where leads want them.
  __m128i faults = _mm_xor_si128(wanted, continuation);
  // Bytes that never occur: 0xC0, 0xC1 (overlong leads) and 0xF5 to 0xFF.
  faults = _mm_or_si128(faults, _mm_cmpeq_epi8(_mm_and_si128(v, Byte(0xFE)), Byte(0xC0)));
  faults = _mm_or_si128(faults, _mm_cmpeq_epi8(_mm_max_epu8(v, Byte(0xF5)), v));
  // The second bytes that rule out overlong forms, surrogates and code points past U+10FFFF.
  faults = _mm_or_si128(faults, _mm_and_si128(_mm_cmpeq_epi8(back1, Byte(0xE0)), below_a0));
  faults = _mm_or_si128(faults, _mm_andnot_si128(below_a0, _mm_cmpeq_epi8(back1, Byte(0xED))));
  faults = _mm_or_si128(faults, _mm_and_si128(_mm_cmpeq_epi8(back1, Byte(0xF0)), below_90));
  faults = _mm_or_si128(faults, _mm_andnot_si128(below_90, _mm_cmpeq_epi8(back1, Byte(0xF4))));
  return faults;
}

// Whether the last three bytes hold a lead byte, which may want bytes of the next block.
inline bool MayWantMore(__m128i v) noexcept {
  return (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, Byte(0xC0)), v)) & 0xE000) != 0;
}

bool Describe(const unsigned char* p, std::size_t blocks, const unsigned char* before,
              bool check_utf8, BlockMasks* out) noexcept {
  __m128i last = before != nullptr ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(before))
                                   : _mm_setzero_si128();
  bool pending = MayWantMore(last);
  const __m128i top = Byte(0x1F);
  for (std::size_t block = 0; block < blocks; ++block, p += kBlock) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
    const auto equal = [&](unsigned char x) {
      const __m128i byte = Byte(x);
      return Bits(_mm_cmpeq_epi8(a, byte), _mm_cmpeq_epi8(b, byte), _mm_cmpeq_epi8(c, byte),
                  _mm_cmpeq_epi8(d, byte));
    };
    // max(v, 0x1F) is 0x1F exactly for the bytes 0x00 to 0x1F, compared unsigned.
    const auto control = [&top](__m128i v) { return _mm_cmpeq_epi8(_mm_max_epu8(v, top), top); };
    // '[' | 0x20 is '{' and ']' | 0x20 is '}'; no other byte gives either.
    const auto operators = [](__m128i v) {
      const __m128i folded = _mm_or_si128(v, Byte(0x20));
      return _mm_or_si128(
          _mm_or_si128(_mm_cmpeq_epi8(folded, Byte('{')), _mm_cmpeq_epi8(folded, Byte('}'))),
          _mm_or_si128(_mm_cmpeq_epi8(v, Byte(',')), _mm_cmpeq_epi8(v, Byte(':'))));
    };
    BlockMasks& masks = out[block];
    masks.quote = equal('"');
    masks.backslash = equal('\\');
    masks.space = equal(' ');
    masks.control = Bits(control(a), control(b), control(c), control(d));
    masks.operators = Bits(operators(a), operators(b), operators(c), operators(d));
    if (block == 0 || NeedsEscapeMasks(masks.backslash, out[block - 1].backslash)) {
      const auto letters = [](__m128i v) {
        __m128i hits = _mm_setzero_si128();
        for (const char letter : kEscapeLetters) {
          hits = _mm_or_si128(hits, _mm_cmpeq_epi8(v, Byte(static_cast<unsigned char>(letter))));
        }
        return hits;
      };
      // Digits, then a-f after folding A-F onto them; signed compares bound ranges below 0x80.
      const auto hex = [](__m128i v) {
        const auto in = [](__m128i x, unsigned char lo, unsigned char hi) {
          return _mm_and_si128(_mm_cmpgt_epi8(x, Byte(static_cast<unsigned char>(lo - 1))),
                               _mm_cmplt_epi8(x, Byte(static_cast<unsigned char>(hi + 1))));
        };
        return _mm_or_si128(in(v, '0', '9'), in(_mm_or_si128(v, Byte(0x20)), 'a', 'f'));
      };
      masks.escape_letters = Bits(letters(a), letters(b), letters(c), letters(d));
      masks.u = equal('u');
      masks.hex = Bits(hex(a), hex(b), hex(c), hex(d));
    } else {
      masks.escape_letters = masks.u = masks.hex = 0;
    }
    if (check_utf8 &&
        (pending || _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) != 0)) {
      const __m128i faults = _mm_or_si128(_mm_or_si128(Utf8Faults(a, last), Utf8Faults(b, a)),
                                          _mm_or_si128(Utf8Faults(c, b), Utf8Faults(d, c)));
      if (_mm_movemask_epi8(faults) != 0) return false;
      pending = MayWantMore(d);
    } else {
      pending = false;
    }
    last = d;
  }
  return true;
}

}  // namespace orbelin::scan::sse2
#endif
