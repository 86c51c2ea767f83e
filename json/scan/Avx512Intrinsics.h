// The intrinsics the AVX-512 code is written with (Avx512.cpp, and the wide block scan above):
// the compiler's own, or, in the test build that runs that code on any processor
// (ORBELIN_EMULATED_AVX512, see Processor.h), portable forms of the same names, from SIMDe and the
// test support (tests/support/Avx512Emulation.h, on that build's include path alone). A file that
// uses them includes this header before its target region opens.
#pragma once

#include "json/scan/Processor.h"

#if defined(ORBELIN_EMULATED_AVX512)
#include "support/Avx512Emulation.h"
#elif defined(ORBELIN_AVX512)
#include <emmintrin.h>  // IWYU pragma: export
#include <immintrin.h>  // IWYU pragma: export
#endif
