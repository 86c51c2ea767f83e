// A block: 64 bytes of the text, and its description, one bit a byte (bit i for byte i) in each
// of eight masks. This is all the scan kernels and the reader share: a kernel takes bytes and
// gives masks, and later writes the offsets of the tokens the reader found in them. It knows no
// grammar, no document and no file: what the masks mean for strings and tokens is the reader's
// block scan (json/BlockScan.h).
//
// A kernel describes many blocks in one call. A UTF-8 sequence may run on from one block into the
// next, so each block is checked together with the bytes just before it. Within one call the
// kernel keeps those bytes itself; from one call to the next, the caller hands it the 16 bytes
// before the call's first block.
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

}  // namespace orbelin::scan
