// The AVX-512 form: sixty-four bytes, a whole block, a vector, where the processor has AVX-512
// with byte-wide permutes (VBMI). One table lookup gives each byte's classes, and each mask is
// then one test, or, where the processor has GFNI, all eight come from one transform of the
// classes' bits; the UTF-8 check is the one of Utf8Lookup.h, by table lookups. Where the
// processor also has VBMI2, the token writer here packs each block's offsets with one compress.
//
// Only the code inside the three target regions, the entry points with it, is built for those
// instructions, and is only called where the processor has them. A test build builds it all for
// any processor over portable forms of the intrinsics (Avx512Intrinsics.h).
#include "json/scan/Forms.h"
#include "json/scan/Processor.h"

#ifdef ORBELIN_AVX512
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "json/scan/Avx512Intrinsics.h"
#include "json/scan/Block.h"
#include "json/scan/Classes.h"

ORBELIN_AVX512_BEGIN("avx512f,avx512bw,avx512vbmi")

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

}  // namespace

bool Describe(const unsigned char* p, std::size_t blocks, const unsigned char* before,
              bool check_utf8, BlockMasks* out) noexcept {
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

}  // namespace orbelin::scan::avx512

ORBELIN_AVX512_END
ORBELIN_AVX512_BEGIN("avx512f,avx512bw,avx512vbmi,gfni")

namespace orbelin::scan::avx512 {

namespace {

// The same description, with a block's eight masks made at once where the processor has GFNI. The
// classes of the block's bytes are a matrix of bits, a byte a row and a class a column; one
// affine transform transposes each eight bytes' 8 x 8 bits, and one byte permute then puts each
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

// Byte indices: each eight bytes in reverse order; and byte 8 i + j from byte 8 j + i, which
// transposes an 8 x 8 matrix of bytes.
struct TransposeIndices {
  std::array<unsigned char, 64> reverse{};
  std::array<unsigned char, 64> gather{};
  constexpr TransposeIndices() {
    for (unsigned n = 0; n < 64; ++n) {
      reverse.at(n) = static_cast<unsigned char>((n & ~7U) | (7 - (n & 7U)));
      gather.at(n) = static_cast<unsigned char>((8 * (n & 7U)) + (n >> 3));
    }
  }
};
constexpr TransposeIndices kTranspose;

}  // namespace

bool DescribeWithGfni(const unsigned char* p, std::size_t blocks, const unsigned char* before,
                      bool check_utf8, BlockMasks* out) noexcept {
  Description description(before);
  const Vector reverse = _mm512_loadu_si512(kTranspose.reverse.data());
  const Vector gather = _mm512_loadu_si512(kTranspose.gather.data());
  // Byte i of each lane is 1 << i: it picks the classes' bit i out of each byte.
  const Vector pick = _mm512_set1_epi64(static_cast<long long>(0x8040201008040201U));
  for (std::size_t block = 0; block < blocks; ++block) {
    // Each eight bytes reversed first, as the transform takes a lane's bytes last to first.
    const Vector classes = description.Classes(
        _mm512_permutexvar_epi8(reverse, _mm512_loadu_si512(p + (block * kBlock))));
    // Byte i of lane j: class i of the lane's eight bytes, a bit each.
    const Vector transposed = _mm512_gf2p8affine_epi64_epi8(pick, classes, 0);
    _mm512_storeu_si512(out + block, _mm512_permutexvar_epi8(gather, transposed));
  }
  return description.Utf8Holds(p, blocks, check_utf8);
}

}  // namespace orbelin::scan::avx512

ORBELIN_AVX512_END
ORBELIN_AVX512_BEGIN("avx512f,avx512bw,avx512vbmi2,popcnt")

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

}  // namespace

std::size_t WriteTokensCompressed(const std::uint64_t* tokens, std::size_t blocks,
                                  std::uint32_t first, std::uint32_t* out) noexcept {
  std::size_t count = 0;
  for (std::size_t block = 0; block < blocks;
       ++block, first += static_cast<std::uint32_t>(kBlock)) {
    PackOffsets(tokens[block], first, out + count);
    count += static_cast<std::size_t>(std::popcount(tokens[block]));
  }
  return count;
}

}  // namespace orbelin::scan::avx512

ORBELIN_AVX512_END
#endif
