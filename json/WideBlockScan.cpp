// The wide block scan with AVX-512: eight blocks at once, a block in each 64-bit lane of a vector,
// where the processor has AVX-512 F. This file supplies the operations of WideScanGroups.h for
// eight lanes and builds that scan with them, in namespace wide512.
//
// Only the code inside the target region, the entry point at its end with it, is built for
// AVX-512, and is only called where the processor has it. A test build builds it all for any
// processor over portable forms of the intrinsics (scan/Avx512Intrinsics.h).
#include "json/WideBlockScan.h"

#include "json/scan/Processor.h"

#ifdef ORBELIN_AVX512
// <bit> for WideScanGroups.h, which is included inside the region and includes nothing itself.
#include <bit>  // IWYU pragma: keep
#include <cstddef>
#include <cstdint>

#include "json/scan/Avx512Intrinsics.h"
#include "json/scan/Block.h"

ORBELIN_AVX512_BEGIN("avx512f")

// Inside the region, so that its steps are built for AVX-512 here (and for any processor where
// the block scan includes it).
#include "json/BlockBits.h"

namespace orbelin::wide512 {

// Eight 64-bit lanes with the operators of a word acting on each lane (a vector type of GCC and
// Clang), so that BlockBits.h's steps take them as they take a word; the instructions' own type
// where an intrinsic needs it. The compiler's own bit cast: std::bit_cast would be a function
// built outside the target region.
using Lanes = std::uint64_t __attribute__((vector_size(64)));
inline constexpr unsigned kLanes = 8;

// The operations stay within this file, so no other width's copy can stand in for them.
namespace {

inline __m512i Vector(Lanes lanes) noexcept { return __builtin_bit_cast(__m512i, lanes); }
inline Lanes FromVector(__m512i v) noexcept { return __builtin_bit_cast(Lanes, v); }

inline unsigned NonZero(Lanes a) noexcept { return _mm512_test_epi64_mask(Vector(a), Vector(a)); }
inline unsigned TopSet(Lanes a) noexcept {
  return _mm512_cmplt_epi64_mask(Vector(a), _mm512_setzero_si512());
}
inline unsigned Below(Lanes a, Lanes b) noexcept {
  return _mm512_cmplt_epu64_mask(Vector(a), Vector(b));
}
inline Lanes Where(unsigned lanes, std::uint64_t value) noexcept {
  return FromVector(
      _mm512_maskz_set1_epi64(static_cast<std::uint8_t>(lanes), static_cast<long long>(value)));
}

// Lane k, moved to the bottom and taken out, with no trip through memory. The zero-masked
// extract, whose unmasked form GCC 12 warns about for an unset operand.
inline std::uint64_t Lane(Lanes lanes, unsigned k) noexcept {
  const __m512i moved = _mm512_permutexvar_epi64(_mm512_set1_epi64(k), Vector(lanes));
  return static_cast<std::uint64_t>(
      _mm_cvtsi128_si64(_mm512_maskz_extracti32x4_epi32(0xF, moved, 0)));
}

inline Lanes FromLaneBefore(Lanes lanes, Lanes before) noexcept {
  return FromVector(_mm512_alignr_epi64(Vector(lanes), Vector(before), 7));
}

inline Lanes InsideQuotes(Lanes quotes) noexcept { return block_bits::PrefixXor(quotes); }

inline void Store(std::uint64_t* to, Lanes lanes) noexcept {
  _mm512_storeu_si512(to, Vector(lanes));
}

// Eight blocks' masks, a block a row, made into a vector a mask, a block a lane: an 8 x 8
// transpose of 64-bit elements, in three rounds of two-source permutes.
inline void Transpose(const scan::BlockMasks* masks, Lanes (&columns)[8]) noexcept {
  static_assert(sizeof(scan::BlockMasks) == 64, "a block's masks are one vector");
  __m512i rows[kLanes];
  for (std::size_t b = 0; b < kLanes; ++b) rows[b] = _mm512_loadu_si512(masks + b);
  __m512i pairs[kLanes];  // rows 2i and 2i+1: their even elements, then their odd ones
  for (std::size_t i = 0; i < 4; ++i) {
    pairs[i] = _mm512_unpacklo_epi64(rows[2 * i], rows[(2 * i) + 1]);
    pairs[i + 4] = _mm512_unpackhi_epi64(rows[2 * i], rows[(2 * i) + 1]);
  }
  // Elements 0 and 4 (then 2 and 6) of rows 0-3 and of rows 4-7; the same for the odd ones.
  const __m512i low = _mm512_set_epi64(13, 12, 5, 4, 9, 8, 1, 0);
  const __m512i high = _mm512_set_epi64(15, 14, 7, 6, 11, 10, 3, 2);
  __m512i quads[kLanes];
  for (std::size_t i = 0; i < 8; i += 4) {
    quads[i] = _mm512_permutex2var_epi64(pairs[i], low, pairs[i + 1]);
    quads[i + 1] = _mm512_permutex2var_epi64(pairs[i], high, pairs[i + 1]);
    quads[i + 2] = _mm512_permutex2var_epi64(pairs[i + 2], low, pairs[i + 3]);
    quads[i + 3] = _mm512_permutex2var_epi64(pairs[i + 2], high, pairs[i + 3]);
  }
  const __m512i first = _mm512_set_epi64(11, 10, 9, 8, 3, 2, 1, 0);
  const __m512i second = _mm512_set_epi64(15, 14, 13, 12, 7, 6, 5, 4);
  const auto column = [&](std::size_t quad, const __m512i& index) {
    return FromVector(_mm512_permutex2var_epi64(quads[quad], index, quads[quad + 2]));
  };
  columns[0] = column(0, first);
  columns[1] = column(4, first);
  columns[2] = column(1, first);
  columns[3] = column(5, first);
  columns[4] = column(0, second);
  columns[5] = column(4, second);
  columns[6] = column(1, second);
  columns[7] = column(5, second);
}

}  // namespace
}  // namespace orbelin::wide512

#define ORBELIN_WIDE_FORM wide512
#include "json/WideScanGroups.h"
#undef ORBELIN_WIDE_FORM

namespace orbelin {

std::size_t WideScanBlocks(const scan::BlockMasks* masks, std::size_t blocks, std::size_t at,
                           Carries& carries, std::size_t& last_opening,
                           std::uint64_t* tokens) noexcept {
  return wide512::ScanGroups(masks, blocks, at, carries, last_opening, tokens);
}

}  // namespace orbelin

ORBELIN_AVX512_END
#endif
