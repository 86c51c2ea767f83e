// The block scan's wide form: a group of blocks at once, a block a 64-bit lane of a vector, eight
// where the processor has AVX-512 (WideBlockScan.cpp) and four where it has AVX2
// (WideBlockScanAvx2.cpp), both written once in WideScanGroups.h; and what it shares with the
// block scan itself (BlockScan.h): what one block hands on to the next.
#pragma once

#include <cstddef>
#include <cstdint>

#include "json/scan/Block.h"
#include "json/scan/Kernels.h"
#include "json/scan/Processor.h"

namespace orbelin {

// What the block scan hands on from one block to the next: whether the block before ends inside a
// string (all ones) or not (zero); whether its last byte is escaped (1 or 0); whether a scalar
// runs on from it (1 or 0); the next block's first bytes that must be hex digits.
struct Carries {
  std::uint64_t string = 0;
  std::uint64_t escape = 0;
  std::uint64_t scalar = 0;
  std::uint64_t hex = 0;
};

// The most blocks a wide block scan takes at once.
inline constexpr std::size_t kScanGroup = 8;

// A wide form of the block scan: scans whole groups of blocks from masks on as the block scan
// would a block at a time, writes each block's token bits to tokens, and gives how many
// blocks it scanned. carries go on with the scan, and so does last_opening, the offset of the last
// opening quote (at is the first block's offset). It stops before a group that holds a fault or a
// block of backslashes alone, which the block scan takes a block at a time, and it knows no limit
// on a string's length.
using WideScan = std::size_t (*)(const scan::BlockMasks* masks, std::size_t blocks, std::size_t at,
                                 Carries& carries, std::size_t& last_opening,
                                 std::uint64_t* tokens) noexcept;

#ifdef ORBELIN_AVX512
// Groups of eight; runs only where the processor has AVX-512 F (or, in the test build that
// emulates it, anywhere).
std::size_t WideScanBlocks(const scan::BlockMasks* masks, std::size_t blocks, std::size_t at,
                           Carries& carries, std::size_t& last_opening,
                           std::uint64_t* tokens) noexcept;
#endif
#ifdef ORBELIN_AVX2
// Groups of four; runs only where the processor has AVX2.
std::size_t WideScanBlocksAvx2(const scan::BlockMasks* masks, std::size_t blocks, std::size_t at,
                               Carries& carries, std::size_t& last_opening,
                               std::uint64_t* tokens) noexcept;
#endif

// The wide block scan to take with a kernel's blocks, or nullptr for a block at a time.
inline WideScan WideScanFor(const scan::Kernel& kernel) noexcept {
#ifdef ORBELIN_AVX512
  if (kernel.wide_block_scan == 8) return WideScanBlocks;
#endif
#ifdef ORBELIN_AVX2
  if (kernel.wide_block_scan == 4) return WideScanBlocksAvx2;
#endif
  (void)kernel;
  return nullptr;
}

}  // namespace orbelin
