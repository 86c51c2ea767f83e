// The wide block scan: eight blocks at once, a block in each 64-bit lane of an AVX-512 vector,
// where the processor has AVX-512 F. Within a block every step is the block scan's own, from
// BlockBits.h. What goes on from one block to the next is worked out for the eight together: each
// block's part is found as if nothing came before it, and the lanes are then joined, a bit each,
// in a mask of eight bits.
//
// Only the code inside the target region is built for AVX-512; the entry point at the end is built
// for any processor, and is only called where the processor has it. A test build builds it all for
// any processor over portable forms of the intrinsics (scan/Avx512Intrinsics.h).
#include "json/WideBlockScan.h"

#include "json/scan/Processor.h"

#ifdef ORBELIN_AVX512
#include <bit>
#include <cstddef>
#include <cstdint>

#include "json/scan/Avx512Intrinsics.h"
#include "json/scan/Block.h"

ORBELIN_AVX512_BEGIN("avx512f")

// Inside the region, so that its steps are built for AVX-512 here (and for any processor where
// the block scan includes it).
#include "json/BlockBits.h"

namespace orbelin {
namespace {

// Eight 64-bit lanes with the operators of a word acting on each lane (a vector type of GCC and
// Clang), so that BlockBits.h's steps take them as they take a word; the instructions' own type
// where an intrinsic needs it. The compiler's own bit cast: std::bit_cast would be a function
// built outside the target region.
using Lanes = std::uint64_t __attribute__((vector_size(64)));
inline __m512i Vector(Lanes lanes) noexcept { return __builtin_bit_cast(__m512i, lanes); }
inline Lanes FromVector(__m512i v) noexcept { return __builtin_bit_cast(Lanes, v); }

// A lane mask (bit k for lane k) of the lanes that are not zero, of those whose top bit is set, and
// of those where a is below b.
inline unsigned NonZero(Lanes a) noexcept { return _mm512_test_epi64_mask(Vector(a), Vector(a)); }
inline unsigned TopSet(Lanes a) noexcept {
  return _mm512_cmplt_epi64_mask(Vector(a), _mm512_setzero_si512());
}
inline unsigned Below(Lanes a, Lanes b) noexcept {
  return _mm512_cmplt_epu64_mask(Vector(a), Vector(b));
}
// value in the lanes of the mask, zero in the others.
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

// What each block gets from the one before it: the lanes moved up by one, the first lane taking
// the last lane of before (the group before); for a lane mask, the first lane taking bit.
inline Lanes FromLaneBefore(Lanes lanes, Lanes before) noexcept {
  return FromVector(_mm512_alignr_epi64(Vector(lanes), Vector(before), 7));
}
inline unsigned FromLaneBefore(unsigned lanes, unsigned bit) noexcept {
  return ((lanes << 1) | bit) & 0xFFU;
}

// Eight blocks' masks, a block a row, made into a vector a mask, a block a lane: an 8 x 8
// transpose of 64-bit elements, in three rounds of two-source permutes.
struct GroupMasks {
  Lanes quote, backslash, control, blanks, operators, escape_letters, u, hex;
};
inline GroupMasks Transpose(const scan::BlockMasks* masks) noexcept {
  static_assert(sizeof(scan::BlockMasks) == 64, "a block's masks are one vector");
  __m512i rows[kScanGroup];
  for (std::size_t b = 0; b < kScanGroup; ++b) rows[b] = _mm512_loadu_si512(masks + b);
  __m512i pairs[kScanGroup];  // rows 2i and 2i+1: their even elements, then their odd ones
  for (std::size_t i = 0; i < 4; ++i) {
    pairs[i] = _mm512_unpacklo_epi64(rows[2 * i], rows[(2 * i) + 1]);
    pairs[i + 4] = _mm512_unpackhi_epi64(rows[2 * i], rows[(2 * i) + 1]);
  }
  // Elements 0 and 4 (then 2 and 6) of rows 0-3 and of rows 4-7; the same for the odd ones.
  const __m512i low = _mm512_set_epi64(13, 12, 5, 4, 9, 8, 1, 0);
  const __m512i high = _mm512_set_epi64(15, 14, 7, 6, 11, 10, 3, 2);
  __m512i quads[kScanGroup];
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
  return {.quote = column(0, first),
          .backslash = column(4, first),
          .control = column(1, first),
          .blanks = column(5, first),
          .operators = column(0, second),
          .escape_letters = column(4, second),
          .u = column(1, second),
          .hex = column(5, second)};
}

// What the block before a group hands on to it: a scalar that runs on and the bytes that must be
// hex digits, in the last lane of a vector; whether its last byte is escaped (1 or 0) and whether
// it ends inside a string (0xFF or 0), as bits.
struct GroupCarries {
  Lanes scalar;
  Lanes hex;
  unsigned escape;
  unsigned string;
};

// Scans the group of eight blocks from masks on, the first at offset at, into tokens, and hands
// on what the next group needs. False, with nothing written or handed on, where a block is
// backslashes alone or the group holds a fault: those the block scan takes a block at a time.
inline bool ScanGroup(const scan::BlockMasks* masks, std::size_t at, GroupCarries& carries,
                      std::size_t& last_opening, std::uint64_t* tokens) noexcept {
  using namespace block_bits;
  const GroupMasks m = Transpose(masks);

  // Each block must know whether the block before it ends in a run of backslashes of odd length.
  // Such a run starts inside the block before, so that block tells it alone, with no carry from
  // further back; the one exception is a block of 64 backslashes, whose run goes on from the block
  // before it. A group holding one is left to the block scan.
  if (NonZero(~m.backslash) != 0xFFU) return false;
  const unsigned ends_odd = Below(OddRunsThroughEnd(m.backslash, Lanes{}), m.backslash);
  const Lanes escaped =
      EscapedBytes(m.backslash, Where(FromLaneBefore(ends_odd, carries.escape), 1));

  // Inside strings: each block's quotes as if it began outside, then each lane flipped where the
  // blocks before it hold an odd number of quotes.
  const Lanes quotes = m.quote & ~escaped;
  const Lanes own = PrefixXor(quotes);
  unsigned odd_quotes = TopSet(own);  // the lanes with an odd number of quotes, then up to each
  odd_quotes ^= odd_quotes << 1;
  odd_quotes ^= odd_quotes << 2;
  odd_quotes ^= odd_quotes << 4;
  const Lanes in_string =
      own ^ Where(FromLaneBefore(odd_quotes, 0) ^ carries.string, ~std::uint64_t{0});

  const Lanes u = UEscapes(in_string, escaped, m.u);
  const Lanes hex_next = HexCarried(u);
  const Lanes faults = StringFaults(in_string, escaped, u, m.control, m.escape_letters, m.hex,
                                    FromLaneBefore(hex_next, carries.hex));
  if (NonZero(faults) != 0) return false;

  const Lanes opening = quotes & in_string;
  const Lanes scalar = ScalarBytes(m.operators, m.blanks, quotes, in_string);
  const Lanes scalar_next = scalar >> 63;
  _mm512_storeu_si512(tokens, Vector(Tokens(opening, m.operators, in_string, scalar,
                                            FromLaneBefore(scalar_next, carries.scalar))));

  const unsigned opened = NonZero(opening);
  if (opened != 0) {
    const auto last = static_cast<unsigned>(31 - std::countl_zero(opened));
    last_opening = at + (last * scan::kBlock) + 63 -
                   static_cast<std::size_t>(std::countl_zero(Lane(opening, last)));
  }
  carries = {.scalar = scalar_next,
             .hex = hex_next,
             .escape = (ends_odd >> 7) & 1U,
             .string = carries.string ^ ((odd_quotes & 0x80U) != 0 ? 0xFFU : 0U)};
  return true;
}

inline std::size_t ScanGroups(const scan::BlockMasks* masks, std::size_t blocks, std::size_t at,
                              Carries& carries, std::size_t& last_opening,
                              std::uint64_t* tokens) noexcept {
  GroupCarries group{.scalar = Where(0x80U, carries.scalar),
                     .hex = Where(0x80U, carries.hex),
                     .escape = static_cast<unsigned>(carries.escape),
                     .string = carries.string != 0 ? 0xFFU : 0U};
  std::size_t done = 0;
  while (blocks - done >= kScanGroup &&
         ScanGroup(masks + done, at + (done * scan::kBlock), group, last_opening, tokens + done)) {
    done += kScanGroup;
  }
  carries = {.string = group.string != 0 ? ~std::uint64_t{0} : 0,
             .escape = group.escape,
             .scalar = group.scalar[kScanGroup - 1],
             .hex = group.hex[kScanGroup - 1]};
  return done;
}

}  // namespace
}  // namespace orbelin

ORBELIN_AVX512_END

namespace orbelin {

std::size_t WideScanBlocks(const scan::BlockMasks* masks, std::size_t blocks, std::size_t at,
                           Carries& carries, std::size_t& last_opening,
                           std::uint64_t* tokens) noexcept {
  return ScanGroups(masks, blocks, at, carries, last_opening, tokens);
}

}  // namespace orbelin
#endif
