// The search for the end of a string's text, with SSE2 where it is built.
#include "json/scan/Find.h"

#include <bit>

#include "json/scan/Processor.h"

#ifdef ORBELIN_SSE2
#include <emmintrin.h>
#endif

namespace orbelin::scan {

const char* FindQuoteOrBackslash(const char* p, const char* const end) noexcept {
#ifdef ORBELIN_SSE2
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto hits = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash))));
    if (hits != 0) return p + std::countr_zero(hits);
    p += 16;
  }
#else
  (void)end;
#endif
  while (*p != '"' && *p != '\\') ++p;
  return p;
}

}  // namespace orbelin::scan
