// The AVX-512 intrinsics that the emulated build takes from the test support rather than from
// SIMDe (support/Avx512Emulation.h), each against Intel's description of its instruction. They are
// called by the names the kernels call them by, so that what is tested is what the kernels get.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "support/Avx512Emulation.h"

namespace orbelin::emulation {
namespace {

std::array<std::uint8_t, 64> Bytes(__m512i v) { return ElementsOf<std::uint8_t>(v); }
std::array<std::uint64_t, 8> Quads(__m512i v) { return ElementsOf<std::uint64_t>(v); }

// A vector whose byte j is first + j.
__m512i Counting(unsigned first) {
  Elements<std::uint8_t> bytes{};
  for (std::size_t j = 0; j < bytes.size(); ++j) bytes.at(j) = static_cast<std::uint8_t>(first + j);
  return VectorOf(bytes);
}

__m512i FromQuads(const std::array<std::uint64_t, 8>& quads) { return VectorOf(quads); }

// The bytes given, then zeros to 64.
std::array<std::uint8_t, 64> Padded(const std::vector<unsigned>& bytes) {
  std::array<std::uint8_t, 64> out{};
  for (std::size_t j = 0; j < bytes.size(); ++j) out.at(j) = static_cast<std::uint8_t>(bytes[j]);
  return out;
}

// "Contiguously store the active 8-bit integers in a (those with their respective bit set in
// zeromask k) to dst, and set the remaining elements to zero."
TEST(EmulatedIntrinsics, MaskzCompressEpi8PacksTheChosenBytesDownAndZerosTheRest) {
  const __m512i a = Counting(0xC1);  // 0xC1 up to 0xFF, then 0x00
  struct Case {
    std::uint64_t k;
    std::vector<unsigned> expected;
  };
  std::vector<unsigned> all(64);
  for (std::size_t j = 0; j < all.size(); ++j) all[j] = (0xC1 + j) & 0xFF;
  std::vector<unsigned> evens;
  for (std::size_t j = 0; j < 64; j += 2) evens.push_back((0xC1 + j) & 0xFF);
  const Case cases[] = {
      {0, {}},
      {~std::uint64_t{0}, all},
      {0x5555555555555555U, evens},
      {0x8000000000000001U, {0xC1, 0x00}},
      {0x00000000000000F0U, {0xC5, 0xC6, 0xC7, 0xC8}},
      {0x4000000000000000U, {0xFF}},
      {0x0000000100000000U, {0xC1 + 32}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.k);
    EXPECT_EQ(Bytes(_mm512_maskz_compress_epi8(c.k, a)), Padded(c.expected));
  }
}

// "Concatenate a and b into a 128-byte immediate result, shift the result right by imm8 64-bit
// elements, and store the low 64 bytes (8 elements) in dst", of imm8 its low three bits.
TEST(EmulatedIntrinsics, AlignrEpi64TakesEightElementsOfBThenA) {
  const __m512i a = FromQuads({0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xFFFFFFFFFFFFFFA7U});
  const __m512i b = FromQuads({0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0x80000000000000B7U});
  using Q = std::array<std::uint64_t, 8>;
  EXPECT_EQ(Quads(_mm512_alignr_epi64(a, b, 0)), Quads(b));
  EXPECT_EQ(Quads(_mm512_alignr_epi64(a, b, 1)),
            (Q{0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0x80000000000000B7U, 0xA0}));
  EXPECT_EQ(Quads(_mm512_alignr_epi64(a, b, 3)),
            (Q{0xB3, 0xB4, 0xB5, 0xB6, 0x80000000000000B7U, 0xA0, 0xA1, 0xA2}));
  EXPECT_EQ(Quads(_mm512_alignr_epi64(a, b, 7)),
            (Q{0x80000000000000B7U, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6}));
  // Only the low three bits count: 8 is 0, 9 is 1.
  EXPECT_EQ(Quads(_mm512_alignr_epi64(a, b, 8)), Quads(b));
  EXPECT_EQ(Quads(_mm512_alignr_epi64(a, b, 9)), Quads(_mm512_alignr_epi64(a, b, 1)));
}

// "Concatenate pairs of 16-byte blocks in a and b into a 32-byte temporary result, shift the result
// right by imm8 bytes, and store the low 16 bytes in dst": lane by lane, never across lanes, and
// nothing left from a shift of 32 bytes up.
TEST(EmulatedIntrinsics, AlignrEpi8JoinsEachLaneOfAAboveTheLaneOfB) {
  const __m512i a = Counting(0x80);  // 0x80 to 0xBF
  const __m512i b = Counting(0x00);  // 0x00 to 0x3F
  struct Case {
    int imm8;
    std::array<unsigned, 16> lane1;  // bytes 16 to 31 of the result
  };
  const Case cases[] = {
      {0,
       {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E,
        0x1F}},
      {1,
       {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F,
        0x90}},
      {15,
       {0x1F, 0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0x9B, 0x9C, 0x9D,
        0x9E}},
      {16,
       {0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E,
        0x9F}},
      {17,
       {0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F,
        0}},
      {31, {0x9F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {32, {}},
      {255, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.imm8);
    const std::array<std::uint8_t, 64> result = Bytes(_mm512_alignr_epi8(a, b, c.imm8));
    // Every lane is lane 1 moved by 16 bytes a lane, where it holds a byte of a or b.
    for (std::size_t lane = 0; lane < 4; ++lane) {
      for (std::size_t j = 0; j < 16; ++j) {
        const std::size_t expected = c.lane1.at(j) == 0 ? 0 : c.lane1.at(j) + (16 * lane) - 16;
        EXPECT_EQ(result.at((16 * lane) + j), expected) << "lane " << lane << ", byte " << j;
      }
    }
  }
}

// "Zero extend packed unsigned 8-bit integers in a to packed 32-bit integers, and store the results
// in dst using zeromask k (elements are zeroed out when the corresponding mask bit is not set)."
TEST(EmulatedIntrinsics, MaskzCvtepu8Epi32WidensEachChosenByteWithZeros) {
  const std::array<std::uint8_t, 16> bytes = {0x00, 0x01, 0x7F, 0x80, 0xFF, 0xFE, 0x10, 0x20,
                                              0x30, 0x40, 0x50, 0x60, 0x70, 0x90, 0xA0, 0xC3};
  const __m128i a = std::bit_cast<__m128i>(bytes);
  using D = std::array<std::uint32_t, 16>;
  EXPECT_EQ(ElementsOf<std::uint32_t>(_mm512_maskz_cvtepu8_epi32(0xFFFF, a)),
            (D{0x00, 0x01, 0x7F, 0x80, 0xFF, 0xFE, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x90,
               0xA0, 0xC3}));
  EXPECT_EQ(ElementsOf<std::uint32_t>(_mm512_maskz_cvtepu8_epi32(0x8015, a)),
            (D{0x00, 0, 0x7F, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xC3}));
  EXPECT_EQ(ElementsOf<std::uint32_t>(_mm512_maskz_cvtepu8_epi32(0, a)), D{});
}

// "Compare packed unsigned (signed) 64-bit integers in a and b for less-than, and store the results
// in mask vector k": bit j for element j.
TEST(EmulatedIntrinsics, CmpltEpu64AndEpi64MaskCompareAsUnsignedAndAsSigned) {
  constexpr std::uint64_t kTop = 0x8000000000000000U;
  constexpr std::uint64_t kAll = ~std::uint64_t{0};
  // Element by element: 0 < 1; 1 < 0 no; equal; the top bit alone against 1; all ones (-1) against
  // 0; the largest signed against the top bit; 0 against all ones; -2 against -1.
  const __m512i a = FromQuads({0, 1, 5, kTop, kAll, kTop - 1, 0, kAll - 1});
  const __m512i b = FromQuads({1, 0, 5, 1, 0, kTop, kAll, kAll});
  EXPECT_EQ(_mm512_cmplt_epu64_mask(a, b), 0b11100001U);
  EXPECT_EQ(_mm512_cmplt_epi64_mask(a, b), 0b10011001U);
  EXPECT_EQ(_mm512_cmplt_epu64_mask(b, a), 0b00011010U);
  EXPECT_EQ(_mm512_cmplt_epi64_mask(b, a), 0b01100010U);
  EXPECT_EQ(_mm512_cmplt_epu64_mask(a, a), 0U);
  EXPECT_EQ(_mm512_cmplt_epi64_mask(a, a), 0U);
}

}  // namespace
}  // namespace orbelin::emulation
