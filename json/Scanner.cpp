// The scan, a turn at a time: the window, the kernel and the block scan put together, and the
// UTF-8 checks that span blocks and turns.
#include "json/Scanner.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "json/WideBlockScan.h"
#include "json/Window.h"
#include "json/scan/Block.h"
#include "os/Utf.h"

namespace orbelin {
namespace {

// Whether text that ends with these last bytes leaves a UTF-8 sequence unfinished: a lead byte
// wanting more bytes than there are. The text has already passed the check up to its end.
bool EndsInsideSequence(const unsigned char* text, std::size_t size) noexcept {
  for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
    const unsigned char b = text[size - back];
    std::size_t wants = 1;
    if (b >= 0xF0) {
      wants = 4;
    } else if (b >= 0xE0) {
      wants = 3;
    } else if (b >= 0xC0) {
      wants = 2;
    }
    if (wants > back) return true;
  }
  return false;
}

}  // namespace

bool Scanner::Refill() {
  count_ = 0;
  // A turn inside a long string may give no token; the scan goes on to the next.
  while (count_ == 0) {
    if (at_ >= window_.TextSize() || fault_) return false;
    const std::size_t blocks = DescribeTurn();
    if (blocks == 0) {
      utf8_ = false;
      return false;
    }
    if (!ScanTurn(blocks)) {
      fault_ = true;
      return false;
    }
    if (at_ >= window_.TextSize()) {
      if (need_utf8_ && !Utf8EndsWell()) {
        utf8_ = false;
        return false;
      }
      if (block_scan_.InString()) {
        fault_ = true;  // a string that never ends
        return false;
      }
    }
  }
  return true;
}

// Describes the blocks of the next turn from at_ into masks_, the last, partial block from a copy
// in tail_ filled up with blanks, and checks their UTF-8 where that is asked for. Gives how many
// blocks, or 0 at ill-formed UTF-8.
std::size_t Scanner::DescribeTurn() {
  const std::size_t size = window_.TextSize();
  const std::size_t left = size - at_;
  const std::size_t whole = std::min(kTurnBlocks, left / scan::kBlock);
  const bool kernel_utf8 = need_utf8_ && kernel_->checks_utf8;
  window_.Hold(at_ - std::min<std::size_t>(16, at_ - start_),
               at_ + (kTurnBlocks * scan::kBlock) + kAhead);
  // Where the text starts there is nothing before: the first block has no bytes to look back at.
  const unsigned char* const before = at_ - start_ >= 16 ? window_.At(at_ - 16) : nullptr;
  if (whole != 0 &&
      !kernel_->describe(window_.At(at_), whole, before, kernel_utf8, masks_.data())) {
    return 0;
  }
  std::size_t blocks = whole;
  if (whole < kTurnBlocks && left % scan::kBlock != 0) {
    const std::size_t tail_at = at_ + (whole * scan::kBlock);
    tail_.fill(' ');
    std::memcpy(tail_.data(), window_.At(tail_at), size - tail_at);
    const unsigned char* const tail_before =
        tail_at - start_ >= 16 ? window_.At(tail_at - 16) : nullptr;
    if (!kernel_->describe(tail_.data(), 1, tail_before, kernel_utf8, &masks_[whole])) return 0;
    ++blocks;
  }
  if (need_utf8_ && !kernel_utf8 &&
      !CheckUtf8Until(std::min(size, at_ + (blocks * scan::kBlock)))) {
    return 0;
  }
  return blocks;
}

// Scans the turn's blocks, whose masks are made, and writes their tokens' offsets. False at a
// fault in them; at_ is then past the block that holds it.
bool Scanner::ScanTurn(std::size_t blocks) {
  const auto first = static_cast<std::uint32_t>(at_);
  bool faulted = false;
  const std::size_t scanned = block_scan_.ScanRun(WideScanFor(*kernel_), masks_.data(), blocks,
                                                  first, token_bits_.data(), faulted);
  // Past the last block scanned, which holds the fault if there is one.
  at_ = std::min(window_.TextSize(), first + (scanned * scan::kBlock));
  if (faulted) return false;
  count_ = kernel_->write_tokens(token_bits_.data(), blocks, first, tokens_.data());
  return true;
}

// The UTF-8 check where the kernel has none: the sequences that start before offset to, each read
// whole up to the real end. checked_ is the offset where the checks so far ended, and moves on.
bool Scanner::CheckUtf8Until(std::size_t to) noexcept {
  while (checked_ < to) {
    if (*window_.At(checked_) < 0x80) {
      ++checked_;
      continue;
    }
    // The window holds a margin past the turn, which a sequence begun in it cannot outrun.
    const std::size_t length = Utf8SequenceLength(window_.At(checked_), window_.End());
    if (length == 0) return false;
    checked_ += length;
  }
  return true;
}

// Whether the text, checked to its end, leaves no sequence unfinished there.
bool Scanner::Utf8EndsWell() {
  const std::size_t size = window_.TextSize();
  const std::size_t from = std::max(start_, size - std::min<std::size_t>(size, 3));
  window_.Hold(from, size);
  return !EndsInsideSequence(window_.At(from), size - from);
}

bool Scanner::CheckRestUtf8() {
  const std::size_t size = window_.TextSize();
  while (at_ < size) {
    const std::size_t blocks = DescribeTurn();
    if (blocks == 0) return false;
    at_ = std::min(size, at_ + (blocks * scan::kBlock));
  }
  return Utf8EndsWell();
}

}  // namespace orbelin
