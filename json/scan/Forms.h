// The forms of the scan this build holds, and the entry points of each; Kernels.cpp makes the
// kernels of them and decides which this processor runs. Each form lives in a file and a
// namespace of its own (Portable.cpp, Sse2.cpp, Avx2.cpp, Avx512.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "json/scan/Block.h"
#include "json/scan/Processor.h"

// Which forms are built is Processor.h's to say: the portable one always, the others where the
// compiler can build them. Which of them runs is asked of the processor (Kernels.cpp).

namespace orbelin::scan {

// Byte by byte, from the class table; checks no UTF-8. Its token writer takes one step a token,
// and serves the forms that have none of their own (this one and SSE2).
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
// Writes the offsets eight places at a time, from a table of each byte's bits.
std::size_t WriteTokens(const std::uint64_t* tokens, std::size_t blocks, std::uint32_t first,
                        std::uint32_t* out) noexcept;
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
// Packs each block's offsets with one byte compress; needs AVX-512 VBMI2 as well.
std::size_t WriteTokensCompressed(const std::uint64_t* tokens, std::size_t blocks,
                                  std::uint32_t first, std::uint32_t* out) noexcept;
}  // namespace avx512
#endif

}  // namespace orbelin::scan
