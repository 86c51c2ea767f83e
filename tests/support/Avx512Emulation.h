// The AVX-512 intrinsics in portable form, for the test build that runs the AVX-512 code on any
// processor (json/scan/Avx512Intrinsics.h includes this there alone, and Processor.h builds that
// code for any processor there). SIMDe gives the intrinsics under their own names; the few that its
// older releases lack (Debian 12 has 0.7.4) are written here, as plain functions of our own names,
// and the intrinsics' names are made to mean them whatever SIMDe's release, so that the build does
// not depend on which release is installed. Each follows Intel's description of the instruction,
// and is tested against it (tests/core/avx512_emulation_test.cpp).
#pragma once

// The intrinsics' own names (_mm512_add_epi32, __m512i) for SIMDe's functions and types, where the
// compiler is not told to build for the instructions, as this build never is.
#ifndef SIMDE_ENABLE_NATIVE_ALIASES
#define SIMDE_ENABLE_NATIVE_ALIASES
#endif
#include <simde/x86/avx512.h>
#include <simde/x86/gfni.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace orbelin::emulation {

// A vector's elements of one size, lowest first, and back.
template <class Element>
using Elements = std::array<Element, 64 / sizeof(Element)>;
template <class Element>
inline Elements<Element> ElementsOf(simde__m512i v) noexcept {
  return std::bit_cast<Elements<Element>>(v);
}
template <class Element>
inline simde__m512i VectorOf(const Elements<Element>& elements) noexcept {
  return std::bit_cast<simde__m512i>(elements);
}

// _mm512_maskz_compress_epi8 (VBMI2): the bytes of a whose bit of k is set, packed to the bottom
// in their order, and zero above them.
inline simde__m512i MaskzCompressEpi8(std::uint64_t k, simde__m512i a) noexcept {
  const auto bytes = ElementsOf<std::uint8_t>(a);
  Elements<std::uint8_t> out{};
  std::size_t packed = 0;
  for (std::size_t j = 0; j < bytes.size(); ++j) {
    if (((k >> j) & 1U) != 0) out.at(packed++) = bytes.at(j);
  }
  return VectorOf(out);
}

// _mm512_alignr_epi64 (F): a above b, one value of sixteen 64-bit elements, moved down by as many
// elements as imm8's low three bits say; the low eight.
inline simde__m512i AlignrEpi64(simde__m512i a, simde__m512i b, int imm8) noexcept {
  const auto high = ElementsOf<std::uint64_t>(a);
  const auto low = ElementsOf<std::uint64_t>(b);
  const auto shift = static_cast<std::size_t>(imm8) & 7U;
  Elements<std::uint64_t> out{};
  for (std::size_t j = 0; j < out.size(); ++j) {
    const std::size_t from = j + shift;
    out.at(j) = from < low.size() ? low.at(from) : high.at(from - low.size());
  }
  return VectorOf(out);
}

// _mm512_alignr_epi8 (BW): in each 16-byte lane, a's lane above b's, one value of 32 bytes, moved
// down by imm8 bytes (its low eight bits; from 32 up, nothing is left); the low 16.
inline simde__m512i AlignrEpi8(simde__m512i a, simde__m512i b, int imm8) noexcept {
  const auto high = ElementsOf<std::uint8_t>(a);
  const auto low = ElementsOf<std::uint8_t>(b);
  const auto shift = static_cast<std::size_t>(imm8) & 0xFFU;
  Elements<std::uint8_t> out{};
  for (std::size_t lane = 0; lane < out.size(); lane += 16) {
    for (std::size_t j = 0; j < 16; ++j) {
      const std::size_t from = j + shift;
      if (from < 16) {
        out.at(lane + j) = low.at(lane + from);
      } else if (from < 32) {
        out.at(lane + j) = high.at(lane + from - 16);
      }
    }
  }
  return VectorOf(out);
}

// _mm512_maskz_cvtepu8_epi32 (F): the sixteen bytes of a, each widened to 32 bits with zeros, where
// k's bit is set; zero where it is clear.
inline simde__m512i MaskzCvtepu8Epi32(std::uint16_t k, simde__m128i a) noexcept {
  const auto bytes = std::bit_cast<std::array<std::uint8_t, 16>>(a);
  Elements<std::uint32_t> out{};
  for (std::size_t j = 0; j < out.size(); ++j) {
    if (((static_cast<unsigned>(k) >> j) & 1U) != 0) out.at(j) = bytes.at(j);
  }
  return VectorOf(out);
}

// _mm512_cmplt_epu64_mask and _mm512_cmplt_epi64_mask (F): bit j set where a's element j is below
// b's, the elements taken as unsigned or as signed.
template <class Element>
inline std::uint8_t CmpltMask(simde__m512i a, simde__m512i b) noexcept {
  const auto left = ElementsOf<Element>(a);
  const auto right = ElementsOf<Element>(b);
  unsigned bits = 0;
  for (std::size_t j = 0; j < left.size(); ++j) {
    if (left.at(j) < right.at(j)) bits |= 1U << j;
  }
  return static_cast<std::uint8_t>(bits);
}
inline std::uint8_t CmpltEpu64Mask(simde__m512i a, simde__m512i b) noexcept {
  return CmpltMask<std::uint64_t>(a, b);
}
inline std::uint8_t CmpltEpi64Mask(simde__m512i a, simde__m512i b) noexcept {
  return CmpltMask<std::int64_t>(a, b);
}

}  // namespace orbelin::emulation

// The intrinsics' names for them, in place of any SIMDe has.
// NOLINTBEGIN(cppcoreguidelines-macro-usage): the intrinsics' names are what the kernels call
#undef _mm512_maskz_compress_epi8
#define _mm512_maskz_compress_epi8(k, a) orbelin::emulation::MaskzCompressEpi8(k, a)
#undef _mm512_alignr_epi64
#define _mm512_alignr_epi64(a, b, imm8) orbelin::emulation::AlignrEpi64(a, b, imm8)
#undef _mm512_alignr_epi8
#define _mm512_alignr_epi8(a, b, imm8) orbelin::emulation::AlignrEpi8(a, b, imm8)
#undef _mm512_maskz_cvtepu8_epi32
#define _mm512_maskz_cvtepu8_epi32(k, a) orbelin::emulation::MaskzCvtepu8Epi32(k, a)
#undef _mm512_cmplt_epu64_mask
#define _mm512_cmplt_epu64_mask(a, b) orbelin::emulation::CmpltEpu64Mask(a, b)
#undef _mm512_cmplt_epi64_mask
#define _mm512_cmplt_epi64_mask(a, b) orbelin::emulation::CmpltEpi64Mask(a, b)
// NOLINTEND(cppcoreguidelines-macro-usage)
