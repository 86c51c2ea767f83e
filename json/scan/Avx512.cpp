// The AVX-512 form: sixty-four bytes, a whole block, a vector, where the processor has AVX-512
// with byte-wide permutes (VBMI). One table lookup gives each byte's classes, and each mask is
// then one test, or, where the processor has GFNI, all eight come from one transform of the
// classes' bits; the UTF-8 check is the one of Utf8Lookup.h, by table lookups. Where the
// processor also has VBMI2, the token writer here packs each block's offsets with one compress.
// Eight blocks' masks at a time, the wide block scan finds their tokens.
//
// Only the code inside the two target regions is built for those instructions; the entry points
// at the end are built for any processor, and are only called where the instructions are there.
#include "json/scan/Forms.h"

#ifdef ORBELIN_AVX512
#include <emmintrin.h>
#include <immintrin.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "json/scan/Block.h"
#include "json/scan/Classes.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw,avx512vbmi"))), \
                             apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vbmi")
#endif

namespace orbelin::scan::avx512 {

using Vector = __m512i;
using Mask = std::uint64_t;
inline constexpr std::size_t kWidth = 64;

// The operations stay within this file, so no other width's copy can stand in for them.
namespace {

inline Vector Splat(unsigned char c) noexcept { return _mm512_set1_epi8(static_cast<char>(c)); }

inline Mask Equal(Vector a, Vector b) noexcept { return _mm512_cmpeq_epi8_mask(a, b); }
inline Mask SignedLess(Vector a, Vector b) noexcept { return _mm512_cmplt_epi8_mask(a, b); }
inline Vector Max(Vector a, Vector b) noexcept { return _mm512_max_epu8(a, b); }
inline Vector SubtractSaturated(Vector a, Vector b) noexcept { return _mm512_subs_epu8(a, b); }
inline Vector And(Vector a, Vector b) noexcept { return _mm512_and_si512(a, b); }
inline Vector Or(Vector a, Vector b) noexcept { return _mm512_or_si512(a, b); }
inline Mask And(Mask a, Mask b) noexcept { return a & b; }
inline Mask Or(Mask a, Mask b) noexcept { return a | b; }
inline Mask Xor(Mask a, Mask b) noexcept { return a ^ b; }
inline Mask AndNot(Mask a, Mask b) noexcept { return ~a & b; }

// The vector before's last k bytes, then v's first 64 - k. Byte shifts work within each 16-byte
// lane, so each lane is joined to the lane before it: before's last lane, then v's first three.
template <int k>
inline Vector Back(Vector v, Vector before) noexcept {
  const Vector lanes_before =
      _mm512_permutex2var_epi64(before, _mm512_set_epi64(13, 12, 11, 10, 9, 8, 7, 6), v);
  return _mm512_alignr_epi8(v, lanes_before, 16 - k);
}

inline std::uint64_t Bits(Mask m) noexcept { return m; }

inline Vector Load(const unsigned char* p) noexcept { return _mm512_loadu_si512(p); }
inline Vector Xor(Vector a, Vector b) noexcept { return _mm512_xor_si512(a, b); }
inline Vector Table(const unsigned char (&t)[16]) noexcept {
  return _mm512_broadcast_i32x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&t)));
}
inline Vector Lookup(Vector table, Vector v) noexcept { return _mm512_shuffle_epi8(table, v); }
inline Vector HighHalves(Vector v) noexcept { return And(_mm512_srli_epi16(v, 4), Splat(0x0F)); }
inline Mask NonZero(Vector v) noexcept { return _mm512_test_epi8_mask(v, v); }

}  // namespace
}  // namespace orbelin::scan::avx512

#define ORBELIN_SCAN_FORM avx512
#include "json/scan/Utf8Lookup.h"
#include "json/scan/Utf8Rules.h"
#undef ORBELIN_SCAN_FORM

namespace orbelin::scan::avx512 {

namespace {

inline std::uint64_t Test(Vector classes, Class c) noexcept {
  return _mm512_test_epi8_mask(classes, Splat(c));
}

// What both ways of describing share: the class table, the bytes before the first block, and
// the UTF-8 check once the masks are made.
struct Description {
  Vector table_low = _mm512_loadu_si512(kClasses.classes.data());
  Vector table_high = _mm512_loadu_si512(kClasses.classes.data() + 64);
  Vector last = _mm512_setzero_si512();  // the vector before the next, for the UTF-8 check
  std::uint64_t any_high = 0;            // bytes from 0x80 up so far

  explicit Description(const unsigned char* before) noexcept {
    if (before != nullptr) {
      // Its 16 bytes go to the top lane, where the bytes before the next vector are looked for.
      last = _mm512_inserti32x4(last, _mm_loadu_si128(reinterpret_cast<const __m128i*>(before)), 3);
    }
  }

  // Each byte's classes, looked up by its low seven bits; bytes from 0x80 up take none.
  Vector Classes(Vector v) noexcept {
    const std::uint64_t high = _mm512_movepi8_mask(v);
    any_high |= high;
    return _mm512_maskz_permutex2var_epi8(~high, table_low, v, table_high);
  }

  // Blocks of ASCII alone, after a sequence that is complete, need no check: it is skipped for
  // the whole run of blocks at once.
  [[nodiscard]] bool Utf8Holds(const unsigned char* first, std::size_t blocks,
                               bool check_utf8) const noexcept {
    if (!check_utf8 || (any_high == 0 && !MayWantMore(last))) return true;
    return Utf8HoldsByLookup(first, blocks, last);
  }
};

inline bool DescribeWithTable(const unsigned char* p, std::size_t blocks,
                              const unsigned char* before, bool check_utf8,
                              BlockMasks* out) noexcept {
  Description description(before);
  for (std::size_t block = 0; block < blocks; ++block) {
    const Vector classes = description.Classes(_mm512_loadu_si512(p + (block * kBlock)));
    BlockMasks& masks = out[block];
    masks.quote = Test(classes, kQuote);
    masks.backslash = Test(classes, kBackslash);
    masks.control = Test(classes, kControl);
    masks.blanks = Test(classes, kBlank);
    masks.operators = Test(classes, kOperator);
    masks.escape_letters = Test(classes, kEscapeLetter);
    masks.u = Test(classes, kU);
    masks.hex = Test(classes, kHex);
  }
  return description.Utf8Holds(p, blocks, check_utf8);
}

// --- The wide block scan: eight blocks side by side, a 64-bit lane each. ---
//
// Within a block every step is the reader's block scan (BlockScan.h), on eight blocks at once.
// What goes on from one block to the next is worked out for the eight together: each block's
// part is found as if nothing came before it, and the lanes are then joined, a bit each, in a
// mask of eight bits.

using Lanes = __m512i;

inline Lanes Lanes1(std::uint64_t x) noexcept {
  return _mm512_set1_epi64(static_cast<long long>(x));
}
// The shift counts are constants: GCC 12 and GCC 14 disagree on the type of the count.
template <int n>
inline Lanes ShiftLeft(Lanes v) noexcept {
  return _mm512_slli_epi64(v, n);
}
template <int n>
inline Lanes ShiftRight(Lanes v) noexcept {
  return _mm512_srli_epi64(v, n);
}
inline Lanes AndNot(Lanes a, Lanes b) noexcept { return _mm512_andnot_si512(a, b); }  // ~a & b

// Each lane's bits, each set where an odd number of the lane's bits up to it are set.
inline Lanes PrefixXorLanes(Lanes x) noexcept {
  x = Xor(x, ShiftLeft<1>(x));
  x = Xor(x, ShiftLeft<2>(x));
  x = Xor(x, ShiftLeft<4>(x));
  x = Xor(x, ShiftLeft<8>(x));
  x = Xor(x, ShiftLeft<16>(x));
  return Xor(x, ShiftLeft<32>(x));
}

// The lanes of v moved up by one, the first taking the last lane of before: what each block gets
// from the one before it.
inline Lanes FromLaneBefore(Lanes v, Lanes before) noexcept {
  return _mm512_alignr_epi64(v, before, 7);
}

// The same, for a mask of eight lanes, the first lane taking bit.
inline unsigned FromLaneBefore(unsigned lanes, unsigned bit) noexcept {
  return ((lanes << 1) | bit) & 0xFFU;
}

inline std::uint64_t LastLane(Lanes v) noexcept {
  return static_cast<std::uint64_t>(
      _mm_extract_epi64(_mm512_maskz_extracti32x4_epi32(0xF, v, 3), 1));
}

// Eight blocks' masks, a block a row, turned into a vector a mask, a block a lane: an 8 x 8
// transpose of 64-bit elements.
struct GroupMasks {
  Lanes quote, backslash, control, blanks, operators, escape_letters, u, hex;
};
inline GroupMasks Transpose(const BlockMasks* masks) noexcept {
  static_assert(sizeof(BlockMasks) == 64, "a block's masks are one vector");
  Lanes rows[kScanGroup];
  for (std::size_t b = 0; b < kScanGroup; ++b) rows[b] = _mm512_loadu_si512(masks + b);
  Lanes pairs[kScanGroup];  // rows 2i and 2i+1: their even elements, then their odd ones
  for (std::size_t i = 0; i < 4; ++i) {
    pairs[i] = _mm512_unpacklo_epi64(rows[2 * i], rows[(2 * i) + 1]);
    pairs[i + 4] = _mm512_unpackhi_epi64(rows[2 * i], rows[(2 * i) + 1]);
  }
  // Elements 0 and 4 (then 2 and 6) of rows 0-3 and of rows 4-7; the same for the odd ones.
  const Lanes low = _mm512_set_epi64(13, 12, 5, 4, 9, 8, 1, 0);
  const Lanes high = _mm512_set_epi64(15, 14, 7, 6, 11, 10, 3, 2);
  Lanes quads[kScanGroup];
  for (std::size_t i = 0; i < 8; i += 4) {
    quads[i] = _mm512_permutex2var_epi64(pairs[i], low, pairs[i + 1]);
    quads[i + 1] = _mm512_permutex2var_epi64(pairs[i], high, pairs[i + 1]);
    quads[i + 2] = _mm512_permutex2var_epi64(pairs[i + 2], low, pairs[i + 3]);
    quads[i + 3] = _mm512_permutex2var_epi64(pairs[i + 2], high, pairs[i + 3]);
  }
  const Lanes first = _mm512_set_epi64(11, 10, 9, 8, 3, 2, 1, 0);
  const Lanes second = _mm512_set_epi64(15, 14, 13, 12, 7, 6, 5, 4);
  const auto column = [&](std::size_t quad, const Lanes& index) {
    return _mm512_permutex2var_epi64(quads[quad], index, quads[quad + 2]);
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

inline std::size_t ScanGroups(const BlockMasks* masks, std::size_t blocks, std::size_t at,
                              Carries& carries, std::size_t& last_opening,
                              std::uint64_t* tokens) noexcept {
  const Lanes even = Lanes1(0x5555555555555555U);
  const Lanes ones = Lanes1(~std::uint64_t{0});
  const Lanes zero = _mm512_setzero_si512();
  // What the block before the group hands on: in the last lane of a vector, or as a bit.
  Lanes scalar_before = Lanes1(carries.scalar);
  Lanes hex_before = Lanes1(carries.hex);
  auto escape_before = static_cast<unsigned>(carries.escape);
  unsigned string_before = carries.string != 0 ? 0xFFU : 0U;
  std::size_t done = 0;
  for (; blocks - done >= kScanGroup; done += kScanGroup) {
    const GroupMasks m = Transpose(masks + done);

    // The escaped bytes. Which blocks end in a run of backslashes of odd length is found with no
    // carry: a block's own run reaching its end starts inside it, unless the block is backslashes
    // alone, which hands on what it gets and is left to the block scan.
    const Lanes backslash = m.backslash;
    if (_mm512_cmpeq_epi64_mask(backslash, ones) != 0) break;
    const Lanes starts = AndNot(ShiftLeft<1>(backslash), backslash);
    const unsigned ends_odd =
        _mm512_cmplt_epu64_mask(_mm512_add_epi64(backslash, AndNot(even, starts)), backslash);
    const Lanes carry =
        _mm512_maskz_set1_epi64(static_cast<__mmask8>(FromLaneBefore(ends_odd, escape_before)), 1);
    const Lanes even_start_mask = Xor(even, carry);
    const Lanes even_carries = _mm512_add_epi64(backslash, And(starts, even_start_mask));
    const Lanes odd_carries =
        Or(_mm512_add_epi64(backslash, AndNot(even_start_mask, starts)), carry);
    const Lanes escaped = Or(AndNot(even, AndNot(backslash, even_carries)),
                             And(even, AndNot(backslash, odd_carries)));

    // Inside strings: each block's quotes as if it began outside, then each lane flipped where
    // the blocks before it hold an odd number of quotes.
    const Lanes quotes = AndNot(escaped, m.quote);
    const Lanes own = PrefixXorLanes(quotes);
    unsigned odd_quotes = _mm512_cmplt_epi64_mask(own, zero);
    odd_quotes ^= odd_quotes << 1;
    odd_quotes ^= odd_quotes << 2;
    odd_quotes ^= odd_quotes << 4;
    const unsigned flipped = FromLaneBefore(odd_quotes, 0) ^ string_before;
    const Lanes in_string = Xor(own, _mm512_maskz_mov_epi64(static_cast<__mmask8>(flipped), ones));

    const Lanes escapes = And(escaped, in_string);
    const Lanes u = And(escapes, m.u);
    const Lanes over = ShiftRight<60>(u);  // \u whose digits run on into the next block
    const Lanes hex_next =
        Or(Or(over, ShiftRight<1>(over)), Or(ShiftRight<2>(over), ShiftRight<3>(over)));
    const Lanes hex =
        Or(Or(Or(ShiftLeft<1>(u), ShiftLeft<2>(u)), Or(ShiftLeft<3>(u), ShiftLeft<4>(u))),
           FromLaneBefore(hex_next, hex_before));
    const Lanes faults =
        Or(Or(And(m.control, in_string), AndNot(m.escape_letters, escapes)), AndNot(m.hex, hex));
    if (_mm512_test_epi64_mask(faults, faults) != 0) break;

    // The tokens: opening quotes, operators outside strings, and the first byte of each scalar.
    const Lanes opening = And(quotes, in_string);
    const Lanes scalar = _mm512_ternarylogic_epi64(Or(m.operators, m.blanks), quotes, in_string,
                                                   0x01);  // none of the three
    const Lanes scalar_next = ShiftRight<63>(scalar);
    const Lanes scalar_starts =
        AndNot(Or(ShiftLeft<1>(scalar), FromLaneBefore(scalar_next, scalar_before)), scalar);
    _mm512_storeu_si512(tokens + done,
                        Or(Or(opening, AndNot(in_string, m.operators)), scalar_starts));

    const unsigned opened = _mm512_test_epi64_mask(opening, opening);
    if (opened != 0) {
      const auto lane = static_cast<unsigned>(31 - std::countl_zero(opened));
      std::array<std::uint64_t, kScanGroup> openings{};
      _mm512_storeu_si512(openings.data(), opening);
      last_opening = at + (((done + lane) * kBlock) + 63) -
                     static_cast<std::size_t>(std::countl_zero(openings[lane]));
    }
    escape_before = (ends_odd >> 7) & 1U;
    string_before ^= (odd_quotes & 0x80U) != 0 ? 0xFFU : 0U;
    hex_before = hex_next;
    scalar_before = scalar_next;
  }
  carries.string = string_before != 0 ? ~std::uint64_t{0} : 0;
  carries.escape = escape_before;
  carries.scalar = LastLane(scalar_before);
  carries.hex = LastLane(hex_before);
  return done;
}

}  // namespace
}  // namespace orbelin::scan::avx512

#if defined(__clang__)
#pragma clang attribute pop
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw,avx512vbmi,gfni"))), \
                             apply_to = function)
#else
#pragma GCC pop_options
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vbmi,gfni")
#endif

namespace orbelin::scan::avx512 {

namespace {

// The same description, with a block's eight masks made at once where the processor has GFNI. The
// classes of the block's bytes are a matrix of bits, a byte a row and a class a column; one
// affine transform turns each eight bytes' 8 x 8 bits, and one byte permute then puts each
// class's 64 bits in a lane of its own. The classes' bits are in the order of the masks in
// BlockMasks, so the vector is the block's masks, stored at once.
static_assert(sizeof(BlockMasks) == 64 && offsetof(BlockMasks, quote) == 0 &&
                  offsetof(BlockMasks, backslash) == 8 && offsetof(BlockMasks, control) == 16 &&
                  offsetof(BlockMasks, blanks) == 24 && offsetof(BlockMasks, operators) == 32 &&
                  offsetof(BlockMasks, escape_letters) == 40 && offsetof(BlockMasks, u) == 48 &&
                  offsetof(BlockMasks, hex) == 56,
              "the masks lie in the order of the classes' bits");
static_assert(kQuote == 1 && kBackslash == 2 && kControl == 4 && kBlank == 8 && kOperator == 16 &&
                  kEscapeLetter == 32 && kU == 64 && kHex == 128,
              "the classes' bits are in the order of the masks");

// Byte indices: each eight bytes in reverse order; and byte 8 i + j from byte 8 j + i.
struct TurnIndices {
  std::array<unsigned char, 64> reverse{};
  std::array<unsigned char, 64> gather{};
  constexpr TurnIndices() {
    for (unsigned n = 0; n < 64; ++n) {
      reverse.at(n) = static_cast<unsigned char>((n & ~7U) | (7 - (n & 7U)));
      gather.at(n) = static_cast<unsigned char>((8 * (n & 7U)) + (n >> 3));
    }
  }
};
constexpr TurnIndices kTurn;

inline bool DescribeByAffine(const unsigned char* p, std::size_t blocks,
                             const unsigned char* before, bool check_utf8,
                             BlockMasks* out) noexcept {
  Description description(before);
  const Vector reverse = _mm512_loadu_si512(kTurn.reverse.data());
  const Vector gather = _mm512_loadu_si512(kTurn.gather.data());
  // Byte i of each lane is 1 << i: it picks the classes' bit i out of each byte.
  const Vector pick = _mm512_set1_epi64(static_cast<long long>(0x8040201008040201U));
  for (std::size_t block = 0; block < blocks; ++block) {
    // Each eight bytes reversed first, as the transform takes a lane's bytes last to first.
    const Vector classes = description.Classes(
        _mm512_permutexvar_epi8(reverse, _mm512_loadu_si512(p + (block * kBlock))));
    // Byte i of lane j: class i of the lane's eight bytes, a bit each.
    const Vector turned = _mm512_gf2p8affine_epi64_epi8(pick, classes, 0);
    _mm512_storeu_si512(out + block, _mm512_permutexvar_epi8(gather, turned));
  }
  return description.Utf8Holds(p, blocks, check_utf8);
}

}  // namespace
}  // namespace orbelin::scan::avx512

#if defined(__clang__)
#pragma clang attribute pop
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw,avx512vbmi2,popcnt"))), \
                             apply_to = function)
#else
#pragma GCC pop_options
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vbmi2,popcnt")
#endif

namespace orbelin::scan::avx512 {

namespace {

// Adds sixteen offsets of a block, a byte each, to the block's offset and stores them at to.
// The zero-masked forms, whose unmasked ones GCC 12 warns about for an unset operand.
inline void StoreOffsets(std::uint32_t* to, __m512i block, __m128i sixteen) noexcept {
  _mm512_storeu_si512(to, _mm512_add_epi32(block, _mm512_maskz_cvtepu8_epi32(0xFFFF, sixteen)));
}

// Writes the offset of each token whose bit is set, the block's offset plus the bit's place, from
// out on, in order, with one compress and no chain of one step a token. Each store writes 16
// offsets, so up to 15 past the last are written too, and up to 31 where a block holds more than
// 32 tokens.
inline void PackOffsets(std::uint64_t tokens, std::uint32_t block, std::uint32_t* out) noexcept {
  const __m512i places = _mm512_set_epi8(
      63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42, 41,
      40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18,
      17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  const __m512i packed = _mm512_maskz_compress_epi8(tokens, places);
  const __m512i base = _mm512_set1_epi32(static_cast<int>(block));
  const auto count = std::popcount(tokens);
  StoreOffsets(out, base, _mm512_maskz_extracti32x4_epi32(0xF, packed, 0));
  if (count > 16) StoreOffsets(out + 16, base, _mm512_maskz_extracti32x4_epi32(0xF, packed, 1));
  if (count > 32) {
    StoreOffsets(out + 32, base, _mm512_maskz_extracti32x4_epi32(0xF, packed, 2));
    StoreOffsets(out + 48, base, _mm512_maskz_extracti32x4_epi32(0xF, packed, 3));
  }
}

inline std::size_t WriteCompressed(const std::uint64_t* tokens, std::size_t blocks,
                                   std::uint32_t first, std::uint32_t* out) noexcept {
  std::size_t count = 0;
  for (std::size_t block = 0; block < blocks;
       ++block, first += static_cast<std::uint32_t>(kBlock)) {
    PackOffsets(tokens[block], first, out + count);
    count += static_cast<std::size_t>(std::popcount(tokens[block]));
  }
  return count;
}

}  // namespace
}  // namespace orbelin::scan::avx512

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace orbelin::scan::avx512 {

bool Describe(const unsigned char* p, std::size_t blocks, const unsigned char* before,
              bool check_utf8, BlockMasks* out) noexcept {
  return DescribeWithTable(p, blocks, before, check_utf8, out);
}

bool DescribeWithGfni(const unsigned char* p, std::size_t blocks, const unsigned char* before,
                      bool check_utf8, BlockMasks* out) noexcept {
  return DescribeByAffine(p, blocks, before, check_utf8, out);
}

std::size_t ScanBlocks(const BlockMasks* masks, std::size_t blocks, std::size_t at,
                       Carries& carries, std::size_t& last_opening,
                       std::uint64_t* tokens) noexcept {
  return ScanGroups(masks, blocks, at, carries, last_opening, tokens);
}

std::size_t WriteTokensCompressed(const std::uint64_t* tokens, std::size_t blocks,
                                  std::uint32_t first, std::uint32_t* out) noexcept {
  return WriteCompressed(tokens, blocks, first, out);
}

}  // namespace orbelin::scan::avx512
#endif
