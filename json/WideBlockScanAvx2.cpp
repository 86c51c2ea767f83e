// The wide block scan with AVX2: four blocks at once, a block in each 64-bit lane of a vector,
// where the processor has AVX2. This file supplies the operations of WideScanGroups.h for four
// lanes and builds that scan with them, in namespace wide256.
//
// Only the code inside the target region, the entry point at its end with it, is built for AVX2
// and carry-less multiplication, and is only called where the processor has both (every one with
// AVX2 does).
#include "json/WideBlockScan.h"
#include "json/scan/Processor.h"

#ifdef ORBELIN_AVX2
#include <immintrin.h>

#include <array>
// <bit> for WideScanGroups.h, which is included inside the region and includes nothing itself.
#include <bit>  // IWYU pragma: keep
#include <cstddef>
#include <cstdint>

#include "json/scan/Block.h"

ORBELIN_TARGET_BEGIN("avx2,pclmul")

// Inside the region, so that its steps are built for AVX2 here (and for any processor where the
// block scan includes it).
#include "json/BlockBits.h"

namespace orbelin::wide256 {

// Four 64-bit lanes with the operators of a word acting on each lane, as for AVX-512.
using Lanes = std::uint64_t __attribute__((vector_size(32)));
inline constexpr unsigned kLanes = 4;

// The operations stay within this file, so no other width's copy can stand in for them.
namespace {

inline __m256i Vector(Lanes lanes) noexcept { return __builtin_bit_cast(__m256i, lanes); }
inline Lanes FromVector(__m256i v) noexcept { return __builtin_bit_cast(Lanes, v); }

// AVX2 compares lanes only for equal and for signed greater, and gives a lane mask of top bits.
inline unsigned TopSet(Lanes a) noexcept {
  return static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(Vector(a))));
}
inline unsigned NonZero(Lanes a) noexcept {
  return TopSet(FromVector(_mm256_cmpeq_epi64(Vector(a), _mm256_setzero_si256()))) ^ 0xFU;
}
// Unsigned, as signed with the top bits flipped.
inline unsigned Below(Lanes a, Lanes b) noexcept {
  const Lanes top = Lanes{} + (std::uint64_t{1} << 63);
  return TopSet(FromVector(_mm256_cmpgt_epi64(Vector(b ^ top), Vector(a ^ top))));
}
// Each lane mask's lanes spelled out: all ones in the lanes of the mask.
struct LaneMasks {
  std::array<std::array<std::uint64_t, kLanes>, 1U << kLanes> lanes{};
  constexpr LaneMasks() {
    for (unsigned mask = 0; mask < lanes.size(); ++mask) {
      for (unsigned k = 0; k < kLanes; ++k) {
        lanes.at(mask).at(k) = (mask >> k & 1U) != 0 ? ~std::uint64_t{0} : 0;
      }
    }
  }
};
constexpr LaneMasks kLaneMasks;

inline Lanes Where(unsigned lanes, std::uint64_t value) noexcept {
  const __m256i chosen =
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLaneMasks.lanes.at(lanes).data()));
  return FromVector(chosen) & value;
}
inline std::uint64_t Lane(Lanes lanes, unsigned k) noexcept { return lanes[k]; }

// Lane 3 of before, then lanes 0 to 2: byte shifts work within each 16-byte half, so each half is
// joined to the half before it.
inline Lanes FromLaneBefore(Lanes lanes, Lanes before) noexcept {
  const __m256i v = Vector(lanes);
  return FromVector(_mm256_alignr_epi8(v, _mm256_permute2x128_si256(Vector(before), v, 0x21), 8));
}

// The bytes inside strings from the quotes, by carry-less multiplication: multiplied by a word of
// ones, bit i of the product is the exclusive or of the quotes' bits 0 to i, each partial product
// being the quotes shifted up by one place more. One multiplication a lane does what six shifts
// and six exclusive ors do, and the lanes' products are independent, where each shift waited for
// the one before. An example of 8 bits, bit 0 first:
//
//   quotes               .1...1.1
//   shifted by 0         .1...1.1
//           by 1         ..1...1.   (its bit 8 falls past the word, and is not kept)
//           by 2         ...1...1
//           by 3         ....1...
//           by 4         .....1..
//           by 5         ......1.
//           by 6         .......1
//           by 7         ........
//   exclusive or of all  .1111..1   (bit i set where bits 0 to i hold an odd number of quotes)
//
// An instruction multiplies one lane of each 16-byte half by one lane of the other operand, so
// the four lanes take four multiplications, the low 64 bits of each product kept.
inline Lanes InsideQuotes(Lanes quotes) noexcept {
  const __m256i v = Vector(quotes);
  const __m128i low = _mm256_castsi256_si128(v);
  const __m128i high = _mm256_extracti128_si256(v, 1);
  const __m128i ones = _mm_set1_epi8(static_cast<char>(0xFF));
  // The selector's bit 0 picks the lane of the first operand, bit 4 that of the second.
  const __m128i lanes01 = _mm_unpacklo_epi64(_mm_clmulepi64_si128(low, ones, 0x00),
                                             _mm_clmulepi64_si128(low, ones, 0x01));
  const __m128i lanes23 = _mm_unpacklo_epi64(_mm_clmulepi64_si128(high, ones, 0x00),
                                             _mm_clmulepi64_si128(high, ones, 0x01));
  return FromVector(_mm256_set_m128i(lanes23, lanes01));
}

inline void Store(std::uint64_t* to, Lanes lanes) noexcept {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), Vector(lanes));
}

// Four blocks' masks, a block a row of two vectors, made into a vector a mask, a block a lane: two
// 4 x 4 transposes of 64-bit elements, each of unpacks within the halves and then of whole halves.
inline void Transpose(const scan::BlockMasks* masks, Lanes (&columns)[8]) noexcept {
  static_assert(sizeof(scan::BlockMasks) == 64, "a block's masks are two vectors");
  for (std::size_t half = 0; half < 2; ++half) {
    __m256i rows[kLanes];
    for (std::size_t b = 0; b < kLanes; ++b) {
      rows[b] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(masks + b) + half);
    }
    const __m256i even01 = _mm256_unpacklo_epi64(rows[0], rows[1]);
    const __m256i odd01 = _mm256_unpackhi_epi64(rows[0], rows[1]);
    const __m256i even23 = _mm256_unpacklo_epi64(rows[2], rows[3]);
    const __m256i odd23 = _mm256_unpackhi_epi64(rows[2], rows[3]);
    Lanes* const to = &columns[half * 4];
    to[0] = FromVector(_mm256_permute2x128_si256(even01, even23, 0x20));
    to[1] = FromVector(_mm256_permute2x128_si256(odd01, odd23, 0x20));
    to[2] = FromVector(_mm256_permute2x128_si256(even01, even23, 0x31));
    to[3] = FromVector(_mm256_permute2x128_si256(odd01, odd23, 0x31));
  }
}

}  // namespace
}  // namespace orbelin::wide256

#define ORBELIN_WIDE_FORM wide256
#include "json/WideScanGroups.h"
#undef ORBELIN_WIDE_FORM

namespace orbelin {

std::size_t WideScanBlocksAvx2(const scan::BlockMasks* masks, std::size_t blocks, std::size_t at,
                               Carries& carries, std::size_t& last_opening,
                               std::uint64_t* tokens) noexcept {
  return wide256::ScanGroups(masks, blocks, at, carries, last_opening, tokens);
}

}  // namespace orbelin

ORBELIN_TARGET_END
#endif
