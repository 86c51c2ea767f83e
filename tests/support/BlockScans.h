// The reader's block scan over a run of blocks, two ways: a block at a time, and as the reader
// scans its turns where its kernel has a wide block scan, the wide scan first and the block scan
// for what it leaves. Both give what a test compares: each block's tokens, and where the scan
// ended.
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

// A kernel's wide block scan, counting the blocks it takes.
struct CountedWideScan {
  static inline WideScan wide = nullptr;
  static inline std::size_t taken = 0;
  static std::size_t Scan(const BlockMasks* masks, std::size_t blocks, std::size_t at,
                          Carries& carries, std::size_t& last_opening,
                          std::uint64_t* tokens) noexcept {
    const std::size_t scanned = wide(masks, blocks, at, carries, last_opening, tokens);
    taken += scanned;
    return scanned;
  }
};

// The blocks in runs as the reader's turns hand them over, hand(left) blocks of those left at a
// time, each scanned as the reader scans a turn.
template <typename Hand>
ScanOutcome ScanWideFirst(const Kernel& kernel, const std::vector<BlockMasks>& masks, Hand hand) {
  ScanOutcome outcome;
  BlockScan scan;
  CountedWideScan::wide = WideScanFor(kernel);
  CountedWideScan::taken = 0;
  outcome.tokens.resize(masks.size());
  std::size_t& block = outcome.end;
  while (block < masks.size() && !outcome.faulted) {
    const std::size_t handed = std::max<std::size_t>(1, hand(masks.size() - block));
    block += scan.ScanRun(&CountedWideScan::Scan, &masks[block], handed, block * kBlock,
                          &outcome.tokens[block], outcome.faulted);
  }
  outcome.tokens.resize(block);
  outcome.in_string = !outcome.faulted && scan.InString();
  outcome.wide_blocks = CountedWideScan::taken;
  return outcome;
}

}  // namespace orbelin::scan
