// The AVX2 form: thirty-two bytes a vector, where the processor has AVX2. This file supplies the
// vector operations of VectorScan.h for 32-byte vectors and builds that scan with them, in
// namespace avx2: the masks by the table lookups of ClassLookup.h, the UTF-8 check by those of
// Utf8Lookup.h; and a token writer of its own. Only the code between the target region's marks, the
// entry points with it, is built for AVX2, and is only called where AVX2 is there.
#include "json/scan/Forms.h"
#include "json/scan/Processor.h"

#ifdef ORBELIN_AVX2
#include <emmintrin.h>
#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "json/scan/Block.h"
#include "json/scan/Classes.h"

ORBELIN_TARGET_BEGIN("avx2")

namespace orbelin::scan::avx2 {

using Vector = __m256i;
using Mask = __m256i;
inline constexpr std::size_t kWidth = 32;

// The operations stay within this file, so no other width's copy can stand in for them.
namespace {

inline Vector Load(const unsigned char* p) noexcept {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
// The 16 bytes go to the high half, where the bytes before the next vector are looked for.
inline Vector LoadBefore(const unsigned char* p) noexcept {
  return _mm256_inserti128_si256(_mm256_setzero_si256(),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), 1);
}
inline Vector Splat(unsigned char c) noexcept { return _mm256_set1_epi8(static_cast<char>(c)); }

inline Mask Equal(Vector a, Vector b) noexcept { return _mm256_cmpeq_epi8(a, b); }
// AVX2 compares only for greater, so the operands change places.
inline Mask SignedLess(Vector a, Vector b) noexcept { return _mm256_cmpgt_epi8(b, a); }
inline Vector Max(Vector a, Vector b) noexcept { return _mm256_max_epu8(a, b); }
inline Vector SubtractSaturated(Vector a, Vector b) noexcept { return _mm256_subs_epu8(a, b); }
inline Vector AddSaturated(Vector a, Vector b) noexcept { return _mm256_adds_epu8(a, b); }
inline Vector And(Vector a, Vector b) noexcept { return _mm256_and_si256(a, b); }
inline Vector Or(Vector a, Vector b) noexcept { return _mm256_or_si256(a, b); }
inline Vector Xor(Vector a, Vector b) noexcept { return _mm256_xor_si256(a, b); }
inline Vector AndNot(Vector a, Vector b) noexcept { return _mm256_andnot_si256(a, b); }

// The vector before's last k bytes, then v's first 32 - k. Byte shifts work within each 16-byte
// half, so each half is joined to the half before it: before's high half, then v's low half.
template <int k>
inline Vector Back(Vector v, Vector before) noexcept {
  return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(before, v, 0x21), 16 - k);
}

inline std::uint64_t Bits(Mask m) noexcept {
  return static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(m)));
}

inline Vector Table(const unsigned char (&t)[16]) noexcept {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&t)));
}
inline Vector Lookup(Vector table, Vector v) noexcept { return _mm256_shuffle_epi8(table, v); }
inline Vector HighHalves(Vector v) noexcept { return And(_mm256_srli_epi16(v, 4), Splat(0x0F)); }
inline Mask NonZero(Vector v) noexcept { return AndNot(Equal(v, Splat(0)), Splat(0xFF)); }

}  // namespace
}  // namespace orbelin::scan::avx2

#define ORBELIN_SCAN_FORM avx2
#include "json/scan/Utf8Lookup.h"
#include "json/scan/Utf8Rules.h"
#include "json/scan/VectorScan.h"
// The lookups that make the masks stand on VectorScan.h's operations, so they come after it.
#include "json/scan/ClassLookup.h"
#undef ORBELIN_SCAN_FORM

namespace orbelin::scan::avx2 {
namespace {

// For each byte of a token mask, the places of its set bits, lowest first, and how many there
// are: the token writer takes a block's mask a byte at a time, with no branch on its bits.
struct BytePlaces {
  std::array<std::array<unsigned char, 8>, 256> places{};
  std::array<unsigned char, 256> counts{};
  constexpr BytePlaces() {
    for (unsigned byte = 0; byte < 256; ++byte) {
      unsigned count = 0;
      for (unsigned bit = 0; bit < 8; ++bit) {
        if ((byte >> bit & 1U) != 0) places.at(byte).at(count++) = static_cast<unsigned char>(bit);
      }
      counts.at(byte) = static_cast<unsigned char>(count);
    }
  }
};
constexpr BytePlaces kBytePlaces;

// Writes the offsets of the blocks' tokens eight places at a time: the places of each byte's bits,
// widened and added to the byte's offset, are stored whole, and the next byte's go just after the
// last of them. A branch on each token, or on how many a block holds, would be mispredicted about
// as often as not; only a block with none is passed over. Up to eight past the last are written
// too.
}  // namespace

std::size_t WriteTokens(const std::uint64_t* tokens, std::size_t blocks, std::uint32_t first,
                        std::uint32_t* out) noexcept {
  std::size_t count = 0;
  __m256i offset = _mm256_set1_epi32(static_cast<int>(first));
  const __m256i step = _mm256_set1_epi32(8);
  for (std::size_t block = 0; block < blocks; ++block) {
    std::uint64_t bits = tokens[block];
    // Blocks inside long strings hold no token, and come in runs.
    if (bits == 0) {
      offset = _mm256_add_epi32(offset, _mm256_set1_epi32(static_cast<int>(kBlock)));
      continue;
    }
    for (std::size_t byte = 0; byte < 8; ++byte, bits >>= 8) {
      const std::size_t index = bits & 0xFFU;
      const __m128i places =
          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kBytePlaces.places.at(index).data()));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + count),
                          _mm256_add_epi32(offset, _mm256_cvtepu8_epi32(places)));
      count += kBytePlaces.counts.at(index);
      offset = _mm256_add_epi32(offset, step);
    }
  }
  return count;
}

// With a byte shuffle the masks come from table lookups, and the UTF-8 check by lookups is cheap
// enough to run over the whole run at once.
bool Describe(const unsigned char* p, std::size_t blocks, const unsigned char* before,
              bool check_utf8, BlockMasks* out) noexcept {
  return DescribeThenCheckRun<ClassLookup, Utf8HoldsByLookup>(p, blocks, before, check_utf8, out);
}

}  // namespace orbelin::scan::avx2

ORBELIN_TARGET_END
#endif
