// The bytes a number may hold, told apart sixteen at a time: the masks the reader's grammar of
// numbers reads a short number from at once (json/Number.h), made where the processor has SSE2.
#pragma once

#include <cstddef>

#include "json/scan/Processor.h"

#ifdef ORBELIN_SSE2
#include <emmintrin.h>
#endif

namespace orbelin::scan {

// The bytes classified at once.
inline constexpr std::size_t kNumberBytes = 16;

// Bit i of each mask stands for byte i of the 16.
struct NumberBytes {
  unsigned digits = 0;
  unsigned dots = 0;
  unsigned exponents = 0;  // 'e' and 'E'
  unsigned signs = 0;      // '+' and '-'
};

#ifdef ORBELIN_SSE2
inline constexpr bool kClassifiesNumberBytes = true;

// The masks of the 16 bytes from p, all of which must be at hand.
inline NumberBytes ClassifyNumberBytes(const unsigned char* p) noexcept {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const auto mask = [](__m128i is) { return static_cast<unsigned>(_mm_movemask_epi8(is)); };
  // A digit is a byte that, less '0', is at most 9.
  const __m128i less_zero = _mm_sub_epi8(v, _mm_set1_epi8('0'));
  // 'E' and 'e' alone become 'e' with the bit of the lower case set.
  const __m128i lower = _mm_or_si128(v, _mm_set1_epi8(0x20));
  return {.digits = mask(_mm_cmpeq_epi8(_mm_min_epu8(less_zero, _mm_set1_epi8(9)), less_zero)),
          .dots = mask(_mm_cmpeq_epi8(v, _mm_set1_epi8('.'))),
          .exponents = mask(_mm_cmpeq_epi8(lower, _mm_set1_epi8('e'))),
          .signs = mask(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('+')),
                                     _mm_cmpeq_epi8(v, _mm_set1_epi8('-'))))};
}
#else
// Without SSE2 no number is read at once; the grammar reads each a byte at a time.
inline constexpr bool kClassifiesNumberBytes = false;
inline NumberBytes ClassifyNumberBytes(const unsigned char* /*p*/) noexcept { return {}; }
#endif

}  // namespace orbelin::scan
