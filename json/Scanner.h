// The scan: the text turned into the offsets of its tokens, a turn of blocks at a time. For each
// turn the kernel describes the blocks with masks (and checks their UTF-8 where it is asked to),
// the block scan finds where the tokens start and the faults inside strings, and the kernel's
// token writer writes the tokens' offsets. The grammar then takes the tokens one at a time; the
// bytes inside strings are never visited one by one.
//
// The last, partial block is described from a copy padded with blanks, which start no token and
// end any scalar. Where the kernel checks no UTF-8, the scan checks it here a sequence at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/Os.h"
#include "json/BlockScan.h"
#include "json/Window.h"
#include "json/scan/Block.h"
#include "json/scan/Kernels.h"

namespace orbelin {

// Blocks scanned a turn; a single one in the small window's build, so that every turn ends at the
// window's edge.
#ifndef ORBELIN_JSON_SMALL_WINDOW
inline constexpr std::size_t kTurnBlocks = 128;
#else
inline constexpr std::size_t kTurnBlocks = 1;
#endif

class Scanner {
 public:
  // Scans the content from start on with kernel; with need_utf8, bytes that are not strict UTF-8
  // end the scan, and say so through Utf8IsWellFormed.
  Scanner(const FileContent& content, const scan::Kernel& kernel, std::size_t start,
          bool need_utf8) noexcept
      : window_(content),
        kernel_(&kernel),
        start_(start),
        at_(start),
        need_utf8_(need_utf8),
        checked_(start) {}

  // The most tokens one turn gives.
  static constexpr std::size_t kMaxTurnTokens = kTurnBlocks * scan::kBlock;

  // Whether there is text left to scan for more tokens.
  [[nodiscard]] bool MoreToScan() const noexcept { return at_ < window_.TextSize() && !fault_; }

  // The tokens of the next turn that gives any, all at once: their offsets, in order, each
  // token's first byte at that offset of the window. They stay until the next call. Empty at the
  // end of the text, at a fault the scan finds in it, or at ill-formed UTF-8.
  std::span<const std::uint32_t> NextTokens() {
    if (!Refill()) return {};
    return {tokens_.data(), count_};
  }

  // The window the tokens are read from; a token's bytes are held there.
  [[nodiscard]] Window& TextWindow() noexcept { return window_; }
  [[nodiscard]] const Window& TextWindow() const noexcept { return window_; }

  // Whether the UTF-8 scanned so far is well-formed (always, without need_utf8), and whether the
  // scan has found a fault in the text.
  [[nodiscard]] bool Utf8IsWellFormed() const noexcept { return utf8_; }
  [[nodiscard]] bool Faulted() const noexcept { return fault_; }

  // Checks the UTF-8 of the rest of the text, which the scan has not reached: for when the JSON
  // has failed before its end, and the encoding still decides the verdict.
  bool CheckRestUtf8();

 private:
  using Padded = std::array<unsigned char, scan::kBlock>;

  bool Refill();
  std::size_t DescribeTurn();
  bool ScanTurn(std::size_t blocks);
  bool CheckUtf8Until(std::size_t to) noexcept;
  bool Utf8EndsWell();

  Window window_;
  const scan::Kernel* kernel_;
  BlockScan block_scan_;

  // Where the text starts, and where the scan's next block starts.
  std::size_t start_;
  std::size_t at_;
  bool need_utf8_;
  bool utf8_ = true;
  bool fault_ = false;
  std::size_t checked_;  // the UTF-8 before this has passed the check (where the kernel has none)

  // A turn: its blocks' masks, the last block padded, and each block's token bits.
  std::array<scan::BlockMasks, kTurnBlocks> masks_{};
  Padded tail_{};
  std::array<std::uint64_t, kTurnBlocks> token_bits_{};

  // The offsets of the tokens of the last turn, and room for a writer's stores past them.
  std::array<std::uint32_t, kMaxTurnTokens + scan::kWriteSlack> tokens_{};
  std::size_t count_ = 0;
};

}  // namespace orbelin
