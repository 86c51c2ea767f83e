// The forms of the scan this build holds, and the entry points of each; Kernels.cpp makes the
// kernels of them and decides which this processor runs. Each form lives in a file and a
// namespace of its own (Portable.cpp, Sse2.cpp, Avx2.cpp, Avx512.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "json/scan/Block.h"

// x86-64 always has SSE2; elsewhere (and on 32-bit x86 without it) only the portable form, which
// makes the masks a byte at a time, is built.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define ORBELIN_SSE2
#endif
// Where the compiler can build code for AVX2 and AVX-512 beside the rest (GCC and Clang), the
// wider forms are built too, and run where the processor has them.
#if defined(ORBELIN_SSE2) && (defined(__GNUC__) || defined(__clang__)) && \
    (defined(__x86_64__) || defined(__i386__))
#define ORBELIN_AVX2
#define ORBELIN_AVX512
#endif

namespace orbelin::scan {

// Byte by byte, from the class table; checks no UTF-8. Its token writer takes one step a token,
// and serves every form but the widest.
namespace portable {
bool Describe(const unsigned char* p, std::size_t blocks, const unsigned char* before,
              bool check_utf8, BlockMasks* out) noexcept;
std::size_t WriteTokens(const std::uint64_t* tokens, std::size_t blocks, std::uint32_t first,
                        std::uint32_t* out) noexcept;
}  // namespace portable

#ifdef ORBELIN_SSE2
namespace sse2 {
bool Describe(const unsigned char* p, std::size_t blocks, const unsigned char* before,
              bool check_utf8, BlockMasks* out) noexcept;
}  // namespace sse2
#endif

#ifdef ORBELIN_AVX2
namespace avx2 {
bool Describe(const unsigned char* p, std::size_t blocks, const unsigned char* before,
              bool check_utf8, BlockMasks* out) noexcept;
}  // namespace avx2
#endif

#ifdef ORBELIN_AVX512
namespace avx512 {
// Needs AVX-512 F and BW, and VBMI for its byte-wide permutes.
bool Describe(const unsigned char* p, std::size_t blocks, const unsigned char* before,
              bool check_utf8, BlockMasks* out) noexcept;
// The same description, each block's masks made at once; needs GFNI as well.
bool DescribeWithGfni(const unsigned char* p, std::size_t blocks, const unsigned char* before,
                      bool check_utf8, BlockMasks* out) noexcept;
// The wide block scan, eight blocks a vector, a lane each; needs AVX-512 F.
std::size_t ScanBlocks(const BlockMasks* masks, std::size_t blocks, std::size_t at,
                       Carries& carries, std::size_t& last_opening, std::uint64_t* tokens) noexcept;
// Packs each block's offsets with one byte compress; needs AVX-512 VBMI2 as well.
std::size_t WriteTokensCompressed(const std::uint64_t* tokens, std::size_t blocks,
                                  std::uint32_t first, std::uint32_t* out) noexcept;
}  // namespace avx512
#endif

}  // namespace orbelin::scan
