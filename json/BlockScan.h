// The block scan: from a block's masks to where its tokens start, and to the faults inside its
// strings. A string is one token, its opening quote; outside strings every operator is one, and
// every run of bytes that is neither a blank, an operator nor a quote (a number, a literal, or
// anything wrong there, which the grammar then refuses). What a block leaves open for the next (a
// string, a run of backslashes, a scalar, the hex digits of a \u) is carried from one block to the
// next here, so that the text is read as one.
//
// It is all bit arithmetic on the masks: the bytes themselves are never looked at.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "json/Limits.h"
#include "json/scan/Block.h"

namespace orbelin {

inline constexpr std::uint64_t kEvenBits = 0x5555555555555555u;
inline constexpr std::uint64_t kOddBits = ~kEvenBits;

// Each bit set where an odd number of the bits up to it (itself included) are set.
inline std::uint64_t PrefixXor(std::uint64_t x) noexcept {
  x ^= x << 1;
  x ^= x << 2;
  x ^= x << 4;
  x ^= x << 8;
  x ^= x << 16;
  x ^= x << 32;
  return x;
}

// The bytes that follow a run of backslashes of odd length: the escaped ones, backslashes aside
// (an escaped backslash is always allowed, and never ends a string). carry is 1 when the last run
// of the block before is of odd length and reaches its end; it is updated for the next block.
inline std::uint64_t EscapedBytes(std::uint64_t backslashes, std::uint64_t& carry) noexcept {
  if (backslashes == 0) {
    const std::uint64_t escaped = carry;
    carry = 0;
    return escaped;
  }
  // A run's backslashes pair off from its start: it escapes the byte after it when its start and
  // its end lie on positions of different parity. A run that goes on from the block before counts
  // from where it really started.
  const std::uint64_t starts = backslashes & ~(backslashes << 1);
  const std::uint64_t even_start_mask = kEvenBits ^ carry;
  const std::uint64_t even_starts = starts & even_start_mask;
  const std::uint64_t odd_starts = starts & ~even_start_mask;
  const std::uint64_t even_carries = backslashes + even_starts;
  std::uint64_t odd_carries = backslashes + odd_starts;
  const bool ends_odd = odd_carries < backslashes;  // the addition overflowed
  odd_carries |= carry;
  carry = ends_odd ? 1 : 0;
  const std::uint64_t even_ends = even_carries & ~backslashes;
  const std::uint64_t odd_ends = odd_carries & ~backslashes;
  return (even_ends & kOddBits) | (odd_ends & kEvenBits);
}

class BlockScan {
 public:
  // Reads the block at offset at from its masks: tokens gets a bit for each token that starts in
  // it. False at a fault in it.
  bool Scan(const scan::BlockMasks& masks, std::size_t at, std::uint64_t& tokens) noexcept {
    const bool was_in_string = carries_.string != 0;
    // Inside a long string most blocks hold no quote, backslash or control character: one test.
    if (was_in_string && (carries_.escape | carries_.hex) == 0 &&
        (masks.quote | masks.backslash | masks.control) == 0) {
      tokens = 0;
      return true;
    }
    const std::uint64_t escaped = EscapedBytes(masks.backslash, carries_.escape);
    const std::uint64_t quotes = masks.quote & ~escaped;
    const std::uint64_t in_string = PrefixXor(quotes) ^ carries_.string;
    carries_.string = static_cast<std::uint64_t>(static_cast<std::int64_t>(in_string) >> 63);

    // Inside strings: no raw control character, only known escapes, four hex digits after \u.
    // Every check is made on every block and the faults gathered, so that a block with escapes
    // costs no branch mispredicted on where they are.
    const std::uint64_t control = masks.control;
    const std::uint64_t escapes = escaped & in_string;
    const std::uint64_t u = escapes & masks.u;
    const std::uint64_t hex = (u << 1) | (u << 2) | (u << 3) | (u << 4) | carries_.hex;
    const std::uint64_t over = u >> 60;  // \u whose digits run on into the next block
    carries_.hex = over | (over >> 1) | (over >> 2) | (over >> 3);
    const std::uint64_t faults =
        (control & in_string) | (escapes & ~masks.escape_letters) | (hex & ~masks.hex);

    // A string's length is only recorded where it is read, but one too long to record is refused
    // here: only a string that runs on from earlier blocks can be that long, and only a string
    // open for that long needs the exact count.
    const std::uint64_t opening = quotes & in_string;
    if (at - last_opening_ > kMaxSize - scan::kBlock && was_in_string) [[unlikely]] {
      const std::uint64_t closing = quotes & ~in_string;
      if (closing != 0 &&
          at + static_cast<std::size_t>(std::countr_zero(closing)) - (last_opening_ + 1) >
              kMaxSize) {
        return false;
      }
    }
    last_opening_ = opening != 0 ? at + 63 - static_cast<std::size_t>(std::countl_zero(opening))
                                 : last_opening_;

    tokens = opening;
    if (in_string != ~std::uint64_t{0}) {
      // A control byte outside strings other than a blank is part of a (wrong) scalar.
      const std::uint64_t operators = masks.operators;
      const std::uint64_t scalar = ~(operators | masks.blanks | quotes | in_string);
      const std::uint64_t scalar_starts = scalar & ~((scalar << 1) | carries_.scalar);
      carries_.scalar = scalar >> 63;
      tokens |= (operators & ~in_string) | scalar_starts;
    } else {
      carries_.scalar = 0;
    }
    return faults == 0;
  }

  // Scans blocks from masks on, the first at offset at: with a kernel's wide block scan where it
  // has one (wide is not null), and a block at a time for the groups it leaves. Gives how many
  // blocks it scanned: all of them, or, with faulted set, those up to the one with a fault.
  std::size_t ScanRun(scan::ScanBlocks wide, const scan::BlockMasks* masks, std::size_t blocks,
                      std::size_t at, std::uint64_t* tokens, bool& faulted) noexcept {
    std::size_t block = 0;
    faulted = false;
    while (block < blocks && !faulted) {
      if (wide != nullptr) {
        block += ScanWide(wide, masks + block, blocks - block, at + (block * scan::kBlock),
                          tokens + block);
      }
      // The carries are worked on in a copy: as members they would go through memory on every
      // block, as the token bits written might be any of them.
      const std::size_t stop =
          wide != nullptr ? std::min(blocks, block + scan::kScanGroup) : blocks;
      BlockScan scan = *this;
      for (; block < stop && !faulted; ++block) {
        faulted = !scan.Scan(masks[block], at + (block * scan::kBlock), tokens[block]);
      }
      *this = scan;
    }
    return block;
  }

  // Whether the text scanned so far ends inside a string.
  [[nodiscard]] bool InString() const noexcept { return carries_.string != 0; }

 private:
  // Scans the blocks from masks on with a kernel's wide block scan, as far as it goes (see
  // scan::ScanBlocks): gives how many blocks it took. at is the first block's offset.
  std::size_t ScanWide(scan::ScanBlocks scan_blocks, const scan::BlockMasks* masks,
                       std::size_t blocks, std::size_t at, std::uint64_t* tokens) noexcept {
    // The wide scan knows no limit on a string's length: a string open since long before is left
    // to Scan, which checks it. Any string opened from here on is short enough.
    if (carries_.string != 0 &&
        at + (blocks * scan::kBlock) - last_opening_ > kMaxSize - scan::kBlock) {
      return 0;
    }
    return scan_blocks(masks, blocks, at, carries_, last_opening_, tokens);
  }

  scan::Carries carries_;
  std::size_t last_opening_ = 0;  // where the last string opened
};

}  // namespace orbelin
