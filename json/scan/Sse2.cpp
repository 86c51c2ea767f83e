// The SSE2 form: sixteen bytes a vector, which every x86-64 processor has. This file supplies the
// vector operations of VectorScan.h for 16-byte vectors and builds that scan with them, in
// namespace sse2.
#include "json/scan/Forms.h"
#include "json/scan/Processor.h"

#ifdef ORBELIN_SSE2
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "json/scan/Block.h"
#include "json/scan/Classes.h"

namespace orbelin::scan::sse2 {

using Vector = __m128i;
using Mask = __m128i;
inline constexpr std::size_t kWidth = 16;

// The operations stay within this file, so no other width's copy can stand in for them.
namespace {

inline Vector Load(const unsigned char* p) noexcept {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline Vector LoadBefore(const unsigned char* p) noexcept { return Load(p); }
inline Vector Splat(unsigned char c) noexcept { return _mm_set1_epi8(static_cast<char>(c)); }

inline Mask Equal(Vector a, Vector b) noexcept { return _mm_cmpeq_epi8(a, b); }
inline Mask SignedLess(Vector a, Vector b) noexcept { return _mm_cmplt_epi8(a, b); }
inline Vector Max(Vector a, Vector b) noexcept { return _mm_max_epu8(a, b); }
inline Vector SubtractSaturated(Vector a, Vector b) noexcept { return _mm_subs_epu8(a, b); }
inline Vector And(Vector a, Vector b) noexcept { return _mm_and_si128(a, b); }
inline Vector Or(Vector a, Vector b) noexcept { return _mm_or_si128(a, b); }
inline Vector Xor(Vector a, Vector b) noexcept { return _mm_xor_si128(a, b); }
inline Vector AndNot(Vector a, Vector b) noexcept { return _mm_andnot_si128(a, b); }

// The vector before's last k bytes, then v's first 16 - k.
template <int k>
inline Vector Back(Vector v, Vector before) noexcept {
  return _mm_or_si128(_mm_slli_si128(v, k), _mm_srli_si128(before, 16 - k));
}

inline std::uint64_t Bits(Mask m) noexcept {
  return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(m)));
}

}  // namespace
}  // namespace orbelin::scan::sse2

#define ORBELIN_SCAN_FORM sse2
#include "json/scan/Utf8Rules.h"
#include "json/scan/VectorScan.h"
#undef ORBELIN_SCAN_FORM

namespace orbelin::scan::sse2 {

// Without a byte shuffle UTF-8 is checked by its rules, only where a block needs it.
bool Describe(const unsigned char* p, std::size_t blocks, const unsigned char* before,
              bool check_utf8, BlockMasks* out) noexcept {
  return DescribeCheckingEachBlock<ByCompares>(p, blocks, before, check_utf8, out);
}

}  // namespace orbelin::scan::sse2
#endif
