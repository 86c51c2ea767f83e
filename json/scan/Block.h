// A block: 64 bytes of the text, and its description, one bit a byte (bit i for byte i) in each
// of eight masks. This is all the scan kernels and the reader share: a kernel takes bytes and
// gives masks, and later the offsets of the tokens the reader found in them; it knows no grammar,
// no document and no file.
//
// Blocks are described many at a time. What one block hands on to the next inside a kernel (the
// vector before, for the UTF-8 check) it keeps itself; from one call to the next it is handed the
// 16 bytes before the first block instead.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orbelin::scan {

inline constexpr std::size_t kBlock = 64;

// What a block of 64 bytes holds: the masks the reader works from.
struct BlockMasks {
  std::uint64_t quote;
  std::uint64_t backslash;
  std::uint64_t control;    // 0x00 to 0x1F
  std::uint64_t blanks;     // ' ', '\t', '\n' and '\r', which are control bytes too
  std::uint64_t operators;  // '{', '}', '[', ']', ',' and ':'
  // Where escapes can matter (the block, or the end of the block before, holds a backslash): the
  // bytes that may follow a backslash, the 'u's among them, and hex digits. Elsewhere they may be
  // left zero.
  std::uint64_t escape_letters;
  std::uint64_t u;
  std::uint64_t hex;
};

// Whether a block needs its escape masks: it holds a backslash, or the block before does among
// its last six bytes, where an escape can begin that ends in this block.
constexpr bool NeedsEscapeMasks(std::uint64_t backslash, std::uint64_t backslash_before) noexcept {
  return (backslash | (backslash_before >> 58)) != 0;
}

// Describes `blocks` whole blocks from p into out. With check_utf8 it also checks their UTF-8,
// each byte with the three before it, so a sequence may run on from one block into the next;
// before is the 16 bytes before p, or nullptr where p is the start of the text. False when the
// UTF-8 is ill-formed. A text that ends inside a sequence passes: its end is the caller's to check.
using DescribeBlocks = bool (*)(const unsigned char* p, std::size_t blocks,
                                const unsigned char* before, bool check_utf8,
                                BlockMasks* out) noexcept;

// Writes the offsets of the tokens of `blocks` blocks from out on, in order, and gives how many:
// bit i of tokens[b] stands for a token at offset first + 64 b + i. A writer may write up to
// kWriteSlack offsets past the last, which out must have room for.
using WriteTokens = std::size_t (*)(const std::uint64_t* tokens, std::size_t blocks,
                                    std::uint32_t first, std::uint32_t* out) noexcept;
inline constexpr std::size_t kWriteSlack = kBlock;

// What the reader's block scan hands on from one block to the next: whether the block before ends
// inside a string (all ones) or not (zero); whether its last byte is escaped (1 or 0); whether a
// scalar runs on from it (1 or 0); the next block's first bytes that must be hex digits.
struct Carries {
  std::uint64_t string = 0;
  std::uint64_t escape = 0;
  std::uint64_t scalar = 0;
  std::uint64_t hex = 0;
};

// The blocks a wide block scan takes at once.
inline constexpr std::size_t kScanGroup = 8;

// A wide form of the reader's block scan, for the kernels that have one: scans whole groups of
// kScanGroup blocks from masks on as the block scan would a block at a time, writes each block's
// token bits to tokens, and gives how many blocks it scanned. carries go on with the scan, and so
// does last_opening, the offset of the last opening quote (at is the first block's offset).
// It stops before a group that holds a fault or a block of backslashes alone, which the block
// scan takes a block at a time, and it knows no limit on a string's length.
using ScanBlocks = std::size_t (*)(const BlockMasks* masks, std::size_t blocks, std::size_t at,
                                   Carries& carries, std::size_t& last_opening,
                                   std::uint64_t* tokens) noexcept;

}  // namespace orbelin::scan
