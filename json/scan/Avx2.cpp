// The AVX2 form: thirty-two bytes a vector, where the processor has AVX2. Each function here but
// the entry point carries that target itself, so nothing else is built for AVX2 and the program
// still runs where it is missing.
#include "json/scan/Forms.h"

#ifdef ORBELIN_AVX2
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "json/scan/Block.h"
#include "json/scan/Classes.h"

namespace orbelin::scan::avx2 {

#define ORBELIN_AVX2_TARGET __attribute__((target("avx2")))

ORBELIN_AVX2_TARGET inline __m256i Byte(unsigned char c) noexcept {
  return _mm256_set1_epi8(static_cast<char>(c));
}
ORBELIN_AVX2_TARGET inline std::uint64_t Bits(__m256i lo, __m256i hi) noexcept {
  return static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(lo))) |
         static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(hi))) << 32;
}
ORBELIN_AVX2_TARGET inline std::uint64_t Equal(__m256i lo, __m256i hi, unsigned char c) noexcept {
  const __m256i x = Byte(c);
  return Bits(_mm256_cmpeq_epi8(lo, x), _mm256_cmpeq_epi8(hi, x));
}
// max(v, 0x1F) is 0x1F exactly for the bytes 0x00 to 0x1F, compared unsigned.
ORBELIN_AVX2_TARGET inline __m256i Control(__m256i v) noexcept {
  const __m256i top = Byte(0x1F);
  return _mm256_cmpeq_epi8(_mm256_max_epu8(v, top), top);
}
// '[' | 0x20 is '{' and ']' | 0x20 is '}'; no other byte gives either.
ORBELIN_AVX2_TARGET inline __m256i Operators(__m256i v) noexcept {
  const __m256i folded = _mm256_or_si256(v, Byte(0x20));
  return _mm256_or_si256(
      _mm256_or_si256(_mm256_cmpeq_epi8(folded, Byte('{')), _mm256_cmpeq_epi8(folded, Byte('}'))),
      _mm256_or_si256(_mm256_cmpeq_epi8(v, Byte(',')), _mm256_cmpeq_epi8(v, Byte(':'))));
}
// The bytes that may follow a backslash.
ORBELIN_AVX2_TARGET inline __m256i EscapeLetters(__m256i v) noexcept {
  __m256i hits = _mm256_setzero_si256();
  for (const char letter : kEscapeLetters) {
    hits = _mm256_or_si256(hits, _mm256_cmpeq_epi8(v, Byte(static_cast<unsigned char>(letter))));
  }
  return hits;
}
// Digits, then a-f after folding A-F onto them; signed compares bound ranges below 0x80.
ORBELIN_AVX2_TARGET inline __m256i InRange(__m256i v, unsigned char lo, unsigned char hi) noexcept {
  return _mm256_and_si256(_mm256_cmpgt_epi8(v, Byte(static_cast<unsigned char>(lo - 1))),
                          _mm256_cmpgt_epi8(Byte(static_cast<unsigned char>(hi + 1)), v));
}
ORBELIN_AVX2_TARGET inline __m256i Hex(__m256i v) noexcept {
  return _mm256_or_si256(InRange(v, '0', '9'), InRange(_mm256_or_si256(v, Byte(0x20)), 'a', 'f'));
}
// The bytes k places back: the vector before's last k bytes, then v's first 32 - k.
template <int k>
ORBELIN_AVX2_TARGET inline __m256i Back(__m256i v, __m256i before) noexcept {
  return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(before, v, 0x21), 16 - k);
}
// Whether the last three bytes hold a lead byte, which may want bytes of the next block.
ORBELIN_AVX2_TARGET inline bool MayWantMore(__m256i v) noexcept {
  const __m256i lead = Byte(0xC0);
  return (static_cast<unsigned>(
              _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(v, lead), v))) &
          0xE0000000u) != 0;
}

// 0xFF in each byte of v that breaks the rules of UTF-8, as the SSE2 form judges them.
ORBELIN_AVX2_TARGET inline __m256i Utf8Faults(__m256i v, __m256i before) noexcept {
  const __m256i back1 = Back<1>(v, before);
  const __m256i continuation = _mm256_cmpgt_epi8(Byte(0xC0), v);
  const __m256i below_a0 = _mm256_cmpgt_epi8(Byte(0xA0), v);
  const __m256i below_90 = _mm256_cmpgt_epi8(Byte(0x90), v);
  const __m256i wanted =
      _mm256_or_si256(_mm256_subs_epu8(back1, Byte(0xBF)),
                      _mm256_or_si256(_mm256_subs_epu8(Back<2>(v, before), Byte(0xDF)),
                                      _mm256_subs_epu8(Back<3>(v, before), Byte(0xEF))));
  __m256i faults =
      _mm256_xor_si256(_mm256_cmpgt_epi8(wanted, _mm256_setzero_si256()), continuation);
  faults = _mm256_or_si256(faults, _mm256_cmpeq_epi8(_mm256_and_si256(v, Byte(0xFE)), Byte(0xC0)));
  faults = _mm256_or_si256(faults, _mm256_cmpeq_epi8(_mm256_max_epu8(v, Byte(0xF5)), v));
  faults =
      _mm256_or_si256(faults, _mm256_and_si256(_mm256_cmpeq_epi8(back1, Byte(0xE0)), below_a0));
  faults =
      _mm256_or_si256(faults, _mm256_andnot_si256(below_a0, _mm256_cmpeq_epi8(back1, Byte(0xED))));
  faults =
      _mm256_or_si256(faults, _mm256_and_si256(_mm256_cmpeq_epi8(back1, Byte(0xF0)), below_90));
  faults =
      _mm256_or_si256(faults, _mm256_andnot_si256(below_90, _mm256_cmpeq_epi8(back1, Byte(0xF4))));
  return faults;
}

ORBELIN_AVX2_TARGET bool DescribeAvx2(const unsigned char* p, std::size_t blocks,
                                      const unsigned char* before, bool check_utf8,
                                      BlockMasks* out) noexcept {
  __m256i last = _mm256_setzero_si256();
  if (before != nullptr) {
    // Its 16 bytes go to the high half, where the bytes before the next vector are looked for.
    last =
        _mm256_inserti128_si256(last, _mm_loadu_si128(reinterpret_cast<const __m128i*>(before)), 1);
  }
  bool pending = MayWantMore(last);
  for (std::size_t block = 0; block < blocks; ++block, p += kBlock) {
    const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    BlockMasks& masks = out[block];
    masks.quote = Equal(lo, hi, '"');
    masks.backslash = Equal(lo, hi, '\\');
    masks.space = Equal(lo, hi, ' ');
    masks.control = Bits(Control(lo), Control(hi));
    masks.operators = Bits(Operators(lo), Operators(hi));
    if (block == 0 || NeedsEscapeMasks(masks.backslash, out[block - 1].backslash)) {
      masks.escape_letters = Bits(EscapeLetters(lo), EscapeLetters(hi));
      masks.u = Equal(lo, hi, 'u');
      masks.hex = Bits(Hex(lo), Hex(hi));
    } else {
      masks.escape_letters = masks.u = masks.hex = 0;
    }
    if (check_utf8 && (pending || _mm256_movemask_epi8(_mm256_or_si256(lo, hi)) != 0)) {
      const __m256i faults = _mm256_or_si256(Utf8Faults(lo, last), Utf8Faults(hi, lo));
      if (_mm256_movemask_epi8(faults) != 0) return false;
      pending = MayWantMore(hi);
    } else {
      pending = false;
    }
    last = hi;
  }
  return true;
}

#undef ORBELIN_AVX2_TARGET

// The entry point is built for any processor; it is only called where AVX2 is there.
bool Describe(const unsigned char* p, std::size_t blocks, const unsigned char* before,
              bool check_utf8, BlockMasks* out) noexcept {
  return DescribeAvx2(p, blocks, before, check_utf8, out);
}

}  // namespace orbelin::scan::avx2
#endif
