// Where a number ends, against the grammar of numbers: -? (0 | [1-9][0-9]*) (. [0-9]+)?
// ([eE] [+-]? [0-9]+)?. Two ways, which tests hold to the same answers: a byte at a time, for any
// length and up to wherever the bytes at hand end; and, where 16 bytes are at hand and the scan
// can tell their kinds at once (scan/NumberBytes.h, with SSE2), the whole number at once from a
// mask of each kind of byte a number holds, with no branch on its bytes. The second is the reader's
// usual way: a settings file's numbers come in every form and length, and a branch on each byte was
// mispredicted on most numbers.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "json/scan/Classes.h"
#include "json/scan/NumberBytes.h"

namespace orbelin {

// --- A byte at a time ---

// The byte at p, or 0 where the bytes at hand end (no number holds a 0 byte); ran_out notes that.
inline unsigned char ByteAt(const unsigned char* p, const unsigned char* end,
                            bool& ran_out) noexcept {
  if (p != end) return *p;
  ran_out = true;
  return 0;
}

// The first byte from p on that is not a digit; ran_out notes that the bytes at hand ended first.
// Eight bytes at a time while eight are at hand, where the processor puts the first byte lowest.
inline const unsigned char* SkipDigits(const unsigned char* p, const unsigned char* end,
                                       bool& ran_out) noexcept {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kHighHalves = 0xF0F0F0F0F0F0F0F0U;
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FU;
    while (end - p >= 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, p, sizeof word);
      // A byte is a digit when its high half is 3 and its low half, plus 6, stays below 16.
      const std::uint64_t other = ((word & kHighHalves) ^ 0x3030303030303030U) |
                                  (((word & ~kHighHalves) + 0x0606060606060606U) & kHighHalves);
      // The top bit of each byte that is not zero there.
      const std::uint64_t tops = (((other & kLow7) + kLow7) | other) & ~kLow7;
      if (tops != 0) return p + (std::countr_zero(tops) / 8);
      p += 8;
    }
  }
  while (p != end && scan::IsDigit(*p)) ++p;
  ran_out = ran_out || p == end;
  return p;
}

// Where the number that starts at p ends, read from the bytes up to end; nullptr when its bytes
// break the grammar of numbers. ran_out tells that the reading came to end, past which the number
// may go on: the answer then holds only if the text ends there.
inline const unsigned char* NumberEnd(const unsigned char* p, const unsigned char* end,
                                      bool& ran_out) noexcept {
  using scan::IsDigit;
  ran_out = false;
  if (ByteAt(p, end, ran_out) == '-') ++p;
  const unsigned char lead = ByteAt(p, end, ran_out);
  if (lead == '0') {
    ++p;
  } else if (IsDigit(lead)) {
    p = SkipDigits(p, end, ran_out);
  } else {
    return nullptr;
  }
  if (ByteAt(p, end, ran_out) == '.') {
    ++p;
    if (!IsDigit(ByteAt(p, end, ran_out))) return nullptr;
    p = SkipDigits(p, end, ran_out);
  }
  const unsigned char exponent = ByteAt(p, end, ran_out);
  if (exponent == 'e' || exponent == 'E') {
    ++p;
    const unsigned char sign = ByteAt(p, end, ran_out);
    if (sign == '+' || sign == '-') ++p;
    if (!IsDigit(ByteAt(p, end, ran_out))) return nullptr;
    p = SkipDigits(p, end, ran_out);
  }
  return p;
}

// Whether a scalar may end before byte c: a blank, an operator or a quote follows it.
constexpr bool EndsScalar(unsigned char c) noexcept {
  return c < 0x80 &&
         (scan::kClasses.classes.at(c) & (scan::kBlank | scan::kOperator | scan::kQuote)) != 0;
}

// --- The whole number at once ---

// The bytes a short number is read from, all of which must be at hand.
inline constexpr std::size_t kShortNumberReach = scan::kNumberBytes;
inline constexpr bool kHasShortNumbers = scan::kClassifiesNumberBytes;

// Whether the number that starts at p is one, and ends before a byte that may end a scalar, where
// the 16 bytes from p are at hand and kHasShortNumbers holds. fits is false when all 16 are bytes
// a number may hold: the number may be longer, and is read a byte at a time instead. Each part of
// the grammar is a run of digits, found by counting the digits from where it starts; an optional
// byte only moves that start on by one. Every test is a bit, and the bits are joined without a
// branch, which would be mispredicted on numbers of mixed forms.
inline bool ShortNumberHolds(const unsigned char* p, bool& fits) noexcept {
  const scan::NumberBytes bytes = scan::ClassifyNumberBytes(p);
  const unsigned number_bytes = bytes.digits | bytes.dots | bytes.exponents | bytes.signs;
  fits = number_bytes != 0xFFFFU;
  const auto length = static_cast<unsigned>(std::countr_one(number_bytes));
  // Past 16 the other bytes count as set, so a run of digits stops at the 16th byte.
  const std::uint64_t others = ~std::uint64_t{bytes.digits};
  const auto digits_from = [others](unsigned at) {
    return at + static_cast<unsigned>(std::countr_zero(others >> at));
  };
  // Whether byte at is of a kind, 1 or 0; at may be up to 19 where the number does not fit.
  const auto is = [](unsigned mask, unsigned at) {
    return static_cast<unsigned>((std::uint64_t{mask} >> at) & 1U);
  };

  const unsigned whole = p[0] == '-' ? 1U : 0U;
  const unsigned whole_end = digits_from(whole);
  unsigned wrong =
      static_cast<unsigned>(whole_end == whole) |
      (static_cast<unsigned>(p[whole] == '0') & static_cast<unsigned>(whole_end != whole + 1));
  const unsigned dot = is(bytes.dots, whole_end);
  const unsigned fraction = whole_end + dot;
  const unsigned fraction_end = digits_from(fraction);
  wrong |= dot & static_cast<unsigned>(fraction_end == fraction);
  const unsigned exponent = is(bytes.exponents, fraction_end);
  unsigned power = fraction_end + exponent;
  power += exponent & is(bytes.signs, power);
  const unsigned power_end = digits_from(power);
  wrong |= (exponent & static_cast<unsigned>(power_end == power)) |
           static_cast<unsigned>(power_end != length);
  // Only 16 bytes may be read: where the number does not fit (length 16) the answer is not used.
  return (wrong == 0) & EndsScalar(p[std::min(length, unsigned{kShortNumberReach} - 1)]);
}

}  // namespace orbelin
