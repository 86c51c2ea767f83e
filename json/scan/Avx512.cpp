// The AVX-512 form: sixty-four bytes, a whole block, a vector, where the processor has AVX-512
// with byte-wide permutes (VBMI). One table lookup gives each byte's classes, and each mask is
// then one test; the UTF-8 check is the one of Utf8Lookup.h, by table lookups. Where the
// processor also has VBMI2, the token writer here packs each block's offsets with one compress.
//
// Only the code inside the two target regions is built for those instructions; the entry points
// at the end are built for any processor, and are only called where the instructions are there.
#include "json/scan/Forms.h"

#ifdef ORBELIN_AVX512
#include <emmintrin.h>
#include <immintrin.h>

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

inline bool DescribeWithTable(const unsigned char* p, std::size_t blocks,
                              const unsigned char* before, bool check_utf8,
                              BlockMasks* out) noexcept {
  const Vector table_low = _mm512_loadu_si512(kClasses.classes.data());
  const Vector table_high = _mm512_loadu_si512(kClasses.classes.data() + 64);
  Vector last = _mm512_setzero_si512();
  if (before != nullptr) {
    // Its 16 bytes go to the top lane, where the bytes before the next vector are looked for.
    last = _mm512_inserti32x4(last, _mm_loadu_si128(reinterpret_cast<const __m128i*>(before)), 3);
  }
  const unsigned char* const first = p;
  std::uint64_t any_high = 0;
  for (std::size_t block = 0; block < blocks; ++block, p += kBlock) {
    const Vector v = _mm512_loadu_si512(p);
    const std::uint64_t high = _mm512_movepi8_mask(v);
    any_high |= high;
    // The table is looked up by each byte's low seven bits; bytes from 0x80 up take no class.
    const Vector classes = _mm512_maskz_permutex2var_epi8(~high, table_low, v, table_high);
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
  // Blocks of ASCII alone, after a sequence that is complete, need no check: it is skipped for
  // the whole run of blocks at once.
  if (!check_utf8 || (any_high == 0 && !MayWantMore(last))) return true;
  return Utf8HoldsByLookup(first, blocks, last);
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

std::size_t WriteTokensCompressed(const std::uint64_t* tokens, std::size_t blocks,
                                  std::uint32_t first, std::uint32_t* out) noexcept {
  return WriteCompressed(tokens, blocks, first, out);
}

}  // namespace orbelin::scan::avx512
#endif
