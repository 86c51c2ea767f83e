// The AVX-512 form: sixty-four bytes, a whole block, a vector, where the processor has AVX-512
// with byte-wide permutes (VBMI): one table lookup gives each byte's classes, and each mask is
// then one test. Where the processor also has VBMI2, the token writer here packs each block's
// offsets with one compress. Each function here but the entry points carries its target itself.
#include "json/scan/Forms.h"

#ifdef ORBELIN_AVX512
#include <immintrin.h>

#include <bit>
#include <cstddef>
#include <cstdint>

#include "json/scan/Block.h"
#include "json/scan/Classes.h"

namespace orbelin::scan::avx512 {

#define ORBELIN_AVX512_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi")))

ORBELIN_AVX512_TARGET inline __m512i Byte(unsigned char c) noexcept {
  return _mm512_set1_epi8(static_cast<char>(c));
}
ORBELIN_AVX512_TARGET inline std::uint64_t Test(__m512i classes, unsigned char bit) noexcept {
  return _mm512_test_epi8_mask(classes, Byte(bit));
}

// The bytes from 0xC0 up: leads of sequences longer than one byte, or bytes that never occur.
ORBELIN_AVX512_TARGET inline std::uint64_t Leads(__m512i v) noexcept {
  return _mm512_cmpge_epu8_mask(v, Byte(0xC0));
}

// Whether the last three bytes hold a lead byte, which may want bytes of the next block.
ORBELIN_AVX512_TARGET inline bool MayWantMore(__m512i v) noexcept { return (Leads(v) >> 61) != 0; }

// A bit set for each byte of v that breaks the rules of UTF-8, as the SSE2 form judges them.
// before is the vector before v; its last sixteen bytes are all that is looked at.
ORBELIN_AVX512_TARGET inline std::uint64_t Utf8Faults(__m512i v, __m512i before) noexcept {
  // Each 16-byte lane of v beside the lane before it: before's last, then v's first three.
  const __m512i lanes_before =
      _mm512_permutex2var_epi64(before, _mm512_set_epi64(13, 12, 11, 10, 9, 8, 7, 6), v);
  const __m512i back1 = _mm512_alignr_epi8(v, lanes_before, 15);
  const __m512i back2 = _mm512_alignr_epi8(v, lanes_before, 14);
  const __m512i back3 = _mm512_alignr_epi8(v, lanes_before, 13);
  // Nonzero where a lead one, two or three back wants a continuation byte.
  const __m512i wanted = _mm512_or_si512(
      _mm512_subs_epu8(back1, Byte(0xBF)),
      _mm512_or_si512(_mm512_subs_epu8(back2, Byte(0xDF)), _mm512_subs_epu8(back3, Byte(0xEF))));
  // Signed, the continuation bytes are those below -64.
  const std::uint64_t continuation = _mm512_cmplt_epi8_mask(v, Byte(0xC0));
  std::uint64_t faults = _mm512_test_epi8_mask(wanted, wanted) ^ continuation;
  faults |= _mm512_cmpeq_epi8_mask(_mm512_and_si512(v, Byte(0xFE)), Byte(0xC0));
  faults |= _mm512_cmpge_epu8_mask(v, Byte(0xF5));
  faults |= _mm512_mask_cmplt_epu8_mask(_mm512_cmpeq_epi8_mask(back1, Byte(0xE0)), v, Byte(0xA0));
  faults |= _mm512_mask_cmpge_epu8_mask(_mm512_cmpeq_epi8_mask(back1, Byte(0xED)), v, Byte(0xA0));
  faults |= _mm512_mask_cmplt_epu8_mask(_mm512_cmpeq_epi8_mask(back1, Byte(0xF0)), v, Byte(0x90));
  faults |= _mm512_mask_cmpge_epu8_mask(_mm512_cmpeq_epi8_mask(back1, Byte(0xF4)), v, Byte(0x90));
  return faults;
}

ORBELIN_AVX512_TARGET bool DescribeAvx512(const unsigned char* p, std::size_t blocks,
                                          const unsigned char* before, bool check_utf8,
                                          BlockMasks* out) noexcept {
  const __m512i table_low = _mm512_loadu_si512(kClasses.classes.data());
  const __m512i table_high = _mm512_loadu_si512(kClasses.classes.data() + 64);
  __m512i last = _mm512_setzero_si512();
  if (before != nullptr) {
    // Its 16 bytes go to the top lane, where the bytes before the next vector are looked for.
    last = _mm512_inserti32x4(last, _mm_loadu_si128(reinterpret_cast<const __m128i*>(before)), 3);
  }
  bool pending = MayWantMore(last);
  for (std::size_t block = 0; block < blocks; ++block, p += kBlock) {
    const __m512i v = _mm512_loadu_si512(p);
    const std::uint64_t high = _mm512_movepi8_mask(v);
    // The table is looked up by each byte's low seven bits; bytes from 0x80 up take no class.
    const __m512i classes = _mm512_maskz_permutex2var_epi8(~high, table_low, v, table_high);
    BlockMasks& masks = out[block];
    masks.quote = Test(classes, kQuote);
    masks.backslash = Test(classes, kBackslash);
    masks.control = Test(classes, kControl);
    masks.space = Test(classes, kSpace);
    masks.operators = Test(classes, kOperator);
    masks.escape_letters = Test(classes, kEscapeLetter);
    masks.u = Test(classes, kU);
    masks.hex = Test(classes, kHex);
    if (check_utf8 && (pending || high != 0)) {
      if (Utf8Faults(v, last) != 0) return false;
      pending = MayWantMore(v);
    } else {
      pending = false;
    }
    last = v;
  }
  return true;
}

#undef ORBELIN_AVX512_TARGET

// Token offsets packed with a byte compress, which needs AVX-512 VBMI2 as well.
#define ORBELIN_COMPRESS_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi2,popcnt")))

// Writes the offset of each token whose bit is set, the block's offset plus the bit's place, from
// out on, in order, with one compress and no chain of one step a token. Each store writes 16
// offsets, so up to 15 past the last are written too; the buffer has room for them.
ORBELIN_COMPRESS_TARGET inline void PackOffsets(std::uint64_t tokens, std::uint32_t block,
                                                std::uint32_t* out) noexcept {
  const __m512i places = _mm512_set_epi8(
      63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42, 41,
      40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18,
      17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  const __m512i packed = _mm512_maskz_compress_epi8(tokens, places);
  const __m512i base = _mm512_set1_epi32(static_cast<int>(block));
  // The zero-masked forms, whose unmasked ones GCC 12 warns about for an unset operand.
  const auto store = [&](std::uint32_t* to, __m128i sixteen) ORBELIN_COMPRESS_TARGET {
    _mm512_storeu_si512(to, _mm512_add_epi32(base, _mm512_maskz_cvtepu8_epi32(0xFFFF, sixteen)));
  };
  const auto count = std::popcount(tokens);
  store(out, _mm512_maskz_extracti32x4_epi32(0xF, packed, 0));
  if (count > 16) store(out + 16, _mm512_maskz_extracti32x4_epi32(0xF, packed, 1));
  if (count > 32) {
    store(out + 32, _mm512_maskz_extracti32x4_epi32(0xF, packed, 2));
    store(out + 48, _mm512_maskz_extracti32x4_epi32(0xF, packed, 3));
  }
}

// Writes the offsets of the tokens of a turn's blocks, one compress a block.
ORBELIN_COMPRESS_TARGET std::size_t WriteCompressed(const std::uint64_t* tokens, std::size_t blocks,
                                                    std::uint32_t first,
                                                    std::uint32_t* out) noexcept {
  std::size_t count = 0;
  for (std::size_t block = 0; block < blocks;
       ++block, first += static_cast<std::uint32_t>(kBlock)) {
    PackOffsets(tokens[block], first, out + count);
    count += static_cast<std::size_t>(std::popcount(tokens[block]));
  }
  return count;
}

#undef ORBELIN_COMPRESS_TARGET

// The entry points are built for any processor; they are only called where the instructions are
// there.
bool Describe(const unsigned char* p, std::size_t blocks, const unsigned char* before,
              bool check_utf8, BlockMasks* out) noexcept {
  return DescribeAvx512(p, blocks, before, check_utf8, out);
}

std::size_t WriteTokensCompressed(const std::uint64_t* tokens, std::size_t blocks,
                                  std::uint32_t first, std::uint32_t* out) noexcept {
  return WriteCompressed(tokens, blocks, first, out);
}

}  // namespace orbelin::scan::avx512
#endif
