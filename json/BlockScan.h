// The block scan: from a block's masks to where its tokens start, and to the faults inside its
// strings. A string is one token, its opening quote; outside strings every operator is one, and
// every run of bytes that is neither a blank, an operator nor a quote (a number, a literal, or
// anything wrong there, which the grammar then refuses). What a block leaves open for the next (a
// string, a run of backslashes, a scalar, the hex digits of a \u) is carried from one block to the
// next here, so that the text is read as one.
//
// It is all bit arithmetic on the masks (BlockBits.h): the bytes themselves are never looked at.
// It runs a block at a time here, and eight blocks at once where the processor has AVX-512
// (WideBlockScan.cpp), which leaves the rare hard groups to it.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "json/BlockBits.h"
#include "json/Limits.h"
#include "json/WideBlockScan.h"
#include "json/scan/Block.h"

namespace orbelin {

class BlockScan {
 public:
  // Reads the block at offset at from its masks: tokens gets a bit for each token that starts in
  // it. False at a fault in it.
  bool Scan(const scan::BlockMasks& masks, std::size_t at, std::uint64_t& tokens) noexcept {
    using namespace block_bits;
    const bool was_in_string = carries_.string != 0;
    // Inside a long string most blocks hold no quote, backslash or control character: one test.
    if (was_in_string && (carries_.escape | carries_.hex) == 0 &&
        (masks.quote | masks.backslash | masks.control) == 0) {
      tokens = 0;
      return true;
    }
    const std::uint64_t escaped = Escaped(masks.backslash, carries_.escape);
    const std::uint64_t quotes = masks.quote & ~escaped;
    const std::uint64_t in_string = PrefixXor(quotes) ^ carries_.string;
    carries_.string = static_cast<std::uint64_t>(static_cast<std::int64_t>(in_string) >> 63);

    const std::uint64_t u = UEscapes(in_string, escaped, masks.u);
    const std::uint64_t faults = StringFaults(in_string, escaped, u, masks.control,
                                              masks.escape_letters, masks.hex, carries_.hex);
    carries_.hex = HexCarried(u);

    // A string's length is recorded only where the string is read back, but a string too long to
    // record is refused here. Only a string that was already open when this block began can be
    // that long: it is checked only then, and only once it has been open for almost the limit.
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
      const std::uint64_t scalar = ScalarBytes(masks.operators, masks.blanks, quotes, in_string);
      tokens = Tokens(opening, masks.operators, in_string, scalar, carries_.scalar);
      carries_.scalar = scalar >> 63;
    } else {
      carries_.scalar = 0;
    }
    return faults == 0;
  }

  // Scans blocks from masks on, the first at offset at: with the wide block scan where wide is not
  // null (WideScanFor gives it for a kernel), and a block at a time for the groups it leaves. Gives
  // how many blocks it scanned: all of them, or, with faulted set, those up to the one with a
  // fault.
  std::size_t ScanRun(WideScan wide, const scan::BlockMasks* masks, std::size_t blocks,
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
      const std::size_t stop = wide != nullptr ? std::min(blocks, block + kScanGroup) : blocks;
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
  // The escaped bytes of a block, and the carry for the next: most blocks hold no backslash.
  static std::uint64_t Escaped(std::uint64_t backslashes, std::uint64_t& carry) noexcept {
    if (backslashes == 0) {
      const std::uint64_t escaped = carry;
      carry = 0;
      return escaped;
    }
    const std::uint64_t escaped = block_bits::EscapedBytes(backslashes, carry);
    carry = block_bits::OddRunsThroughEnd(backslashes, carry) < backslashes ? 1 : 0;
    return escaped;
  }

  // Scans the blocks from masks on with the wide block scan, as far as it goes (see WideScan):
  // gives how many blocks it took. at is the first block's offset.
  std::size_t ScanWide(WideScan scan_blocks, const scan::BlockMasks* masks, std::size_t blocks,
                       std::size_t at, std::uint64_t* tokens) noexcept {
    // The wide scan knows no limit on a string's length: a string open since long before is left
    // to Scan, which checks it. Any string opened from here on is short enough.
    if (carries_.string != 0 &&
        at + (blocks * scan::kBlock) - last_opening_ > kMaxSize - scan::kBlock) {
      return 0;
    }
    return scan_blocks(masks, blocks, at, carries_, last_opening_, tokens);
  }

  Carries carries_;
  std::size_t last_opening_ = 0;  // where the last string opened
};

}  // namespace orbelin
