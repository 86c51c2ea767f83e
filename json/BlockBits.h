// The block scan's arithmetic on a block's masks, written once for the two ways it runs: a block at
// a time on 64-bit words (BlockScan.h), and eight blocks at once, a block in each 64-bit lane of an
// AVX-512 vector (WideBlockScan.cpp). Bits is std::uint64_t or that vector type: every step is
// written with the operators both have (& | ^ ~ + and shifts by a constant), which act on each lane
// as they act on a word. Bit i stands for byte i of its block.
//
// What one block hands on to the next (a carry) comes in as an argument, and what this block hands
// on comes out: the block scan takes it from the block before, and the wide scan works it out for
// its eight lanes together. The wide scan includes this header inside its target region, so that
// the steps are built there for AVX-512; it includes nothing that holds a function.
#pragma once

#include <cstdint>

namespace orbelin::block_bits {

inline constexpr std::uint64_t kEvenBits = 0x5555555555555555U;  // bytes 0, 2, 4, ...
inline constexpr std::uint64_t kOddBits = ~kEvenBits;

// Each bit set where an odd number of the bits up to it (itself included) are set. Of the quotes
// that delimit strings, it gives the bytes inside strings: an opening quote's bit set, a closing
// one's clear.
template <class Bits>
inline Bits PrefixXor(Bits x) noexcept {
  x ^= x << 1;
  x ^= x << 2;
  x ^= x << 4;
  x ^= x << 8;
  x ^= x << 16;
  x ^= x << 32;
  return x;
}

// --- Backslashes ---
//
// A run of backslashes escapes the byte after it when the run is of odd length: its backslashes
// pair off from its start, and one is left over. That is when the run's start and the byte just
// past it lie at bytes of different parity. Adding a run's start bit to the backslashes carries
// through the whole run to the byte just past it, so two additions find every run's end at once:
// one for the runs that start at an even byte, one for those that start at an odd one. An example
// of 16 bytes, byte 0 first (so a shift left moves a bit one place to the right here):
//
//   byte                         0123456789012345
//   text                         a\"b\\"c\\\"d\\"
//   backslashes                  .1..11..111..11.
//   starts of runs               .1..1...1....1..
//     at even bytes              ....1...1.......
//     at odd bytes               .1...........1..
//   backslashes + even starts    .1....1....1.11.
//   backslashes + odd starts     ..1.11..111....1
//     past the runs: even_ends   ......1....1....  (& ~backslashes)
//     past the runs: odd_ends    ..1............1
//   even_ends & odd bytes        ...........1....
//   odd_ends & even bytes        ..1.............
//   escaped                      ..1........1....
//
// Bytes 2 and 11 are escaped: the quote at 2 after one backslash, the quote at 11 after three. The
// quotes at 6 and 15 follow two backslashes each and are not. A run that goes on from the block
// before counts from where it really started: carry (1 or 0, in bit 0) is 1 when the block before
// ends in a run of odd length, which flips the parity of a start at byte 0, or escapes byte 0 when
// it is no backslash.

// The escaped bytes, backslashes aside (an escaped backslash is always allowed and never ends a
// string).
template <class Bits>
inline Bits EscapedBytes(Bits backslashes, Bits carry) noexcept {
  const Bits starts = backslashes & ~(backslashes << 1);
  const Bits even_start_mask = kEvenBits ^ carry;
  const Bits even_ends = (backslashes + (starts & even_start_mask)) & ~backslashes;
  const Bits odd_ends = ((backslashes + (starts & ~even_start_mask)) | carry) & ~backslashes;
  return (even_ends & kOddBits) | (odd_ends & kEvenBits);
}

// The backslashes plus the starts of the runs that start at an odd byte: a word that overflows,
// and so comes out less than the backslashes, exactly where the block ends in a run of odd length,
// which escapes the next block's first byte.
template <class Bits>
inline Bits OddRunsThroughEnd(Bits backslashes, Bits carry) noexcept {
  const Bits starts = backslashes & ~(backslashes << 1);
  return backslashes + (starts & ~(kEvenBits ^ carry));
}

// --- Inside strings ---

// The u of each \u escape inside a string.
template <class Bits>
inline Bits UEscapes(Bits in_string, Bits escaped, Bits u_letters) noexcept {
  return escaped & in_string & u_letters;
}

// The next block's first bytes that must be hex digits: those of a \u in the last four bytes.
// Byte j of the next block is one where a u stands in this block from byte 60 + j on; a u and the
// byte after it are taken together, so that two shifts cover the four places.
template <class Bits>
inline Bits HexCarried(Bits u) noexcept {
  const Bits pair = u | (u >> 1);
  return (pair >> 60) | (pair >> 62);
}

// The bytes that break the rules inside strings: a raw control byte, a letter that may not follow
// a backslash, or no hex digit where one of the four after \u must be. hex_in marks the first
// bytes of this block that must be hex digits, after a \u near the end of the block before. Every
// rule is checked on every byte and the faults gathered, so that where the escapes are costs no
// branch.
template <class Bits>
inline Bits StringFaults(Bits in_string, Bits escaped, Bits u, Bits control, Bits escape_letters,
                         Bits hex_digits, Bits hex_in) noexcept {
  const Bits escapes = escaped & in_string;
  const Bits pair = u | (u << 1);  // the four bytes after each u, two at a time
  const Bits hex = (pair << 1) | (pair << 3) | hex_in;
  return (control & in_string) | (escapes & ~escape_letters) | (hex & ~hex_digits);
}

// --- Tokens ---

// The bytes of scalars: outside strings, and neither an operator, a blank nor a quote. A control
// byte there other than a blank is part of a (wrong) scalar, which the grammar refuses.
template <class Bits>
inline Bits ScalarBytes(Bits operators, Bits blanks, Bits quotes, Bits in_string) noexcept {
  return ~(operators | blanks | quotes | in_string);
}

// The block's tokens: each string's opening quote, each operator outside strings, and the first
// byte of each scalar. scalar_in is 1 where a scalar runs on from the block before, and its next
// byte starts none.
template <class Bits>
inline Bits Tokens(Bits opening, Bits operators, Bits in_string, Bits scalar,
                   Bits scalar_in) noexcept {
  return opening | (operators & ~in_string) | (scalar & ~((scalar << 1) | scalar_in));
}

}  // namespace orbelin::block_bits
