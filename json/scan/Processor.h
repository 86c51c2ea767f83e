// What the processor has, in one place: which vector instructions this build holds code for
// (known when it is compiled), whether the processor it runs on has them (asked when it runs), and
// the marks around code built for instructions that not every processor has. Every use of an
// instruction set goes through here, so that each is tested one way everywhere.
#pragma once

// SSE2: every x86-64 processor has it, and a 32-bit x86 one where the compiler is told so. Where it
// is missing, only the portable forms are built.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define ORBELIN_SSE2
#endif

// AVX2 and AVX-512: where the compiler can build code for them beside the rest (GCC and Clang,
// inside a target region), it is built, and runs only where the processor has them.
#if defined(ORBELIN_SSE2) && (defined(__GNUC__) || defined(__clang__)) && \
    (defined(__x86_64__) || defined(__i386__))
#define ORBELIN_AVX2
#define ORBELIN_AVX512
#endif

// A test build alone defines ORBELIN_EMULATED_AVX512 (tests/core/CMakeLists.txt): there the AVX-512
// code is built over portable forms of its intrinsics (Avx512Intrinsics.h) for any processor, and
// runs on every one, so that it is tested where the processor lacks the instructions.
#if defined(ORBELIN_EMULATED_AVX512) && !defined(ORBELIN_AVX512)
#error "the emulated AVX-512 build needs a compiler that builds the AVX-512 code"
#endif

// A target region: the functions between ORBELIN_TARGET_BEGIN("avx2") and ORBELIN_TARGET_END are
// built for those instructions, and everything else for the processor the program is built for.
// A file includes what it needs before the region opens, so that nothing else is built for them.
// NOLINTBEGIN(cppcoreguidelines-macro-usage): a pragma can only be written by a macro
#define ORBELIN_PRAGMA(...) _Pragma(#__VA_ARGS__)
#if defined(__clang__)
#define ORBELIN_TARGET_BEGIN(features) \
  ORBELIN_PRAGMA(clang attribute push(__attribute__((target(features))), apply_to = function))
#define ORBELIN_TARGET_END ORBELIN_PRAGMA(clang attribute pop)
#elif defined(__GNUC__)
#define ORBELIN_TARGET_BEGIN(features) \
  ORBELIN_PRAGMA(GCC push_options)     \
  ORBELIN_PRAGMA(GCC target(features))
#define ORBELIN_TARGET_END ORBELIN_PRAGMA(GCC pop_options)
#else
#define ORBELIN_TARGET_BEGIN(features)
#define ORBELIN_TARGET_END
#endif
// The AVX-512 code's regions, which the emulated build builds for any processor.
#ifdef ORBELIN_EMULATED_AVX512
#define ORBELIN_AVX512_BEGIN(features)
#define ORBELIN_AVX512_END
#else
#define ORBELIN_AVX512_BEGIN(features) ORBELIN_TARGET_BEGIN(features)
#define ORBELIN_AVX512_END ORBELIN_TARGET_END
#endif
// NOLINTEND(cppcoreguidelines-macro-usage)

namespace orbelin::scan {

// Whether this processor, and the system, which must save the wide registers, run the
// instructions (the compiler's test asks both).
#ifdef ORBELIN_AVX2
// With carry-less multiplication, which every processor with AVX2 has, but a virtual machine may
// leave out.
inline bool HasAvx2() noexcept {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("pclmul") != 0;
}
#endif
#if defined(ORBELIN_EMULATED_AVX512)
// Emulated, they run on any processor; the kernels' names say so.
inline constexpr bool kAvx512Emulated = true;
inline bool HasAvx512() noexcept { return true; }
inline bool HasAvx512Vbmi2Gfni() noexcept { return true; }
#elif defined(ORBELIN_AVX512)
inline constexpr bool kAvx512Emulated = false;
// AVX-512 F and BW, with VBMI's byte-wide permutes.
inline bool HasAvx512() noexcept {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0 &&
         __builtin_cpu_supports("avx512vbmi") != 0;
}
// All that, and VBMI2's byte compress and GFNI's affine transform.
inline bool HasAvx512Vbmi2Gfni() noexcept {
  return HasAvx512() && __builtin_cpu_supports("avx512vbmi2") != 0 &&
         __builtin_cpu_supports("gfni") != 0;
}
#endif

}  // namespace orbelin::scan
