// The reader's block scan over a run of blocks, two ways: a block at a time, and as the reader
// does where its kernel has a wide block scan, the wide scan first and the block scan for what it
// leaves. Both give what a test compares: each block's tokens, and where the scan ended.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "json/BlockScan.h"
#include "json/scan/Block.h"
#include "json/scan/Kernels.h"

namespace orbelin::scan {

struct ScanOutcome {
  std::vector<std::uint64_t> tokens;  // a block's token bits, to the end (the fault's block)
  std::size_t end = 0;                // just past the block with the first fault, or all blocks
  bool faulted = false;
  bool in_string = false;       // at the end, where no fault came first
  std::size_t wide_blocks = 0;  // how many blocks the wide scan took

  bool operator==(const ScanOutcome& other) const {
    return tokens == other.tokens && end == other.end && faulted == other.faulted &&
           in_string == other.in_string;
  }
};

inline ScanOutcome ScanBlockByBlock(const std::vector<BlockMasks>& masks) {
  ScanOutcome outcome;
  BlockScan scan;
  outcome.tokens.resize(masks.size());
  for (; outcome.end < masks.size() && !outcome.faulted; ++outcome.end) {
    outcome.faulted =
        !scan.Scan(masks[outcome.end], outcome.end * kBlock, outcome.tokens[outcome.end]);
  }
  outcome.tokens.resize(outcome.end);
  outcome.in_string = !outcome.faulted && scan.InString();
  return outcome;
}

// hand(left) tells how many of the blocks left the wide scan is handed at a time, as a turn of the
// reader's ends where the text does.
template <typename Hand>
ScanOutcome ScanWideFirst(const Kernel& kernel, const std::vector<BlockMasks>& masks, Hand hand) {
  ScanOutcome outcome;
  BlockScan scan;
  outcome.tokens.resize(masks.size());
  std::size_t& block = outcome.end;
  while (block < masks.size() && !outcome.faulted) {
    const std::size_t handed = std::max<std::size_t>(1, hand(masks.size() - block));
    const std::size_t taken = scan.ScanWide(kernel.scan_blocks, &masks[block], handed,
                                            block * kBlock, &outcome.tokens[block]);
    outcome.wide_blocks += taken;
    block += taken;
    for (const std::size_t stop = std::min(masks.size(), block + kScanGroup);
         block < stop && !outcome.faulted; ++block) {
      outcome.faulted = !scan.Scan(masks[block], block * kBlock, outcome.tokens[block]);
    }
  }
  outcome.tokens.resize(block);
  outcome.in_string = !outcome.faulted && scan.InString();
  return outcome;
}

}  // namespace orbelin::scan
