// The scan kernels one by one, apart from the reader: which this processor runs, and what each
// makes of random bytes (masks, a UTF-8 verdict, token offsets) against what a byte-by-byte
// reading of the same rules gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ReferenceJson.h"
#include "json/scan/Block.h"
#include "json/scan/Kernels.h"
#include "os/Utf.h"
#include "support/BlockScans.h"
#include "support/Kernels.h"

namespace orbelin::scan {
namespace {

TEST(ScanKernels, ThePortableKernelIsLastAndTheReaderTakesTheFirst) {
  const std::vector<Kernel> kernels = AvailableKernels();
  ASSERT_FALSE(kernels.empty());
  EXPECT_EQ(kernels.back().name, "Portable");
  EXPECT_FALSE(kernels.back().checks_utf8);
  EXPECT_EQ(WidestKernel().name, kernels.front().name);
  std::set<std::string_view> names;
  for (const Kernel& kernel : kernels) {
    EXPECT_TRUE(names.insert(kernel.name).second) << kernel.name;
    EXPECT_TRUE(std::all_of(kernel.name.begin(), kernel.name.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c));
    })) << kernel.name;
  }
}

// Random bytes that hit every class often: each byte drawn from those JSON cares about, from the
// bytes from 0x80 up, or from all 256.
std::string RandomBytes(std::mt19937& random, std::size_t size) {
  const std::string_view classes = "\"\\ \t\n\r\x01\x1F{}[],:bfnrtu/0123456789aAfFgG";
  std::string bytes(size, '\0');
  for (char& byte : bytes) {
    switch (random() % 3) {
      case 0:
        byte = classes[random() % classes.size()];
        break;
      case 1:
        byte = static_cast<char>(0x80 + random() % 0x80);
        break;
      default:
        byte = static_cast<char>(random() % 0x100);
        break;
    }
  }
  return bytes;
}

// The masks of one block, a byte at a time, from the rules as JSON states them.
BlockMasks MasksOf(std::string_view block) {
  BlockMasks masks{};
  for (std::size_t i = 0; i < block.size(); ++i) {
    const auto c = static_cast<unsigned char>(block[i]);
    const std::uint64_t bit = std::uint64_t{1} << i;
    const auto in = [c](std::string_view set) {
      return c < 0x80 && set.find(static_cast<char>(c)) != std::string_view::npos;
    };
    if (c == '"') masks.quote |= bit;
    if (c == '\\') masks.backslash |= bit;
    if (c < 0x20) masks.control |= bit;
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') masks.blanks |= bit;
    if (in("{}[],:")) masks.operators |= bit;
    if (in("\"\\/bfnrtu")) masks.escape_letters |= bit;
    if (c == 'u') masks.u |= bit;
    if (in("0123456789abcdefABCDEF")) masks.hex |= bit;
  }
  return masks;
}

class ScanKernelMasks : public testing::TestWithParam<Kernel> {};
INSTANTIATE_TEST_SUITE_P(Kernels, ScanKernelMasks, testing::ValuesIn(AvailableKernels()),
                         KernelName);

// Blocks are described in calls of several at a time, and one call may hand on to the next: the
// masks are the same however the blocks are split between calls. The escape masks must be right
// wherever a block or the end of the block before holds a backslash, and may be zero elsewhere.
TEST_P(ScanKernelMasks, AreTheBytesClassesWhereverTheBlocksAreSplit) {
  std::mt19937 random(20240613);
  for (int round = 0; round < 400; ++round) {
    const std::size_t blocks = 1 + random() % 6;
    const std::string text = RandomBytes(random, blocks * kBlock);
    const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t split = random() % blocks;  // blocks of the first call
    std::vector<BlockMasks> masks(blocks);
    if (split != 0) {
      ASSERT_TRUE(GetParam().describe(bytes, split, nullptr, false, masks.data()));
    }
    const unsigned char* const before = split != 0 ? bytes + split * kBlock - 16 : nullptr;
    ASSERT_TRUE(GetParam().describe(bytes + split * kBlock, blocks - split, before, false,
                                    masks.data() + split));
    for (std::size_t block = 0; block < blocks; ++block) {
      SCOPED_TRACE(testing::Message() << "round " << round << ", block " << block);
      const BlockMasks expected = MasksOf(std::string_view(text).substr(block * kBlock, kBlock));
      const BlockMasks& got = masks[block];
      EXPECT_EQ(got.quote, expected.quote);
      EXPECT_EQ(got.backslash, expected.backslash);
      EXPECT_EQ(got.control, expected.control);
      EXPECT_EQ(got.blanks, expected.blanks);
      EXPECT_EQ(got.operators, expected.operators);
      const bool first = block == 0 || block == split;
      if (first || NeedsEscapeMasks(expected.backslash, masks[block - 1].backslash)) {
        EXPECT_EQ(got.escape_letters, expected.escape_letters);
        EXPECT_EQ(got.u, expected.u);
        EXPECT_EQ(got.hex, expected.hex);
      }
    }
  }
}

// Random UTF-8 of whole blocks, mostly well-formed, sometimes with one byte changed. Its last three
// bytes are ASCII, so that no sequence is left unfinished at its end, which the kernels leave to
// the reader.
std::string RandomUtf8(std::mt19937& random, std::size_t size) {
  std::string text;
  while (text.size() + 4 < size - 3) {
    const std::uint32_t ranges[] = {0x80, 0x800, 0x10000, 0x110000};
    auto cp = static_cast<char32_t>(random() % ranges[random() % 4]);
    if (cp >= 0xD800 && cp <= 0xDFFF) cp = 'x';
    AppendUtf8(text, cp);
  }
  text.append(size - text.size(), 'a');
  if (random() % 2 == 0) text[random() % (size - 3)] = static_cast<char>(random() % 0x100);
  return text;
}

std::vector<Kernel> KernelsThatCheckUtf8() {
  std::vector<Kernel> kernels = AvailableKernels();
  std::erase_if(kernels, [](const Kernel& kernel) { return !kernel.checks_utf8; });
  return kernels;
}

class ScanKernelUtf8 : public testing::TestWithParam<Kernel> {};
INSTANTIATE_TEST_SUITE_P(Kernels, ScanKernelUtf8, testing::ValuesIn(KernelsThatCheckUtf8()),
                         KernelName);
// A processor without SSE2 has no kernel that checks UTF-8; the reader then checks it itself.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ScanKernelUtf8);

// The verdict is the text's, also where a call hands its last bytes on to the next.
TEST_P(ScanKernelUtf8, JudgesTheTextAsAWholeWhereverTheBlocksAreSplit) {
  std::mt19937 random(20240614);
  int refused = 0;
  for (int round = 0; round < 3000; ++round) {
    const std::size_t blocks = 1 + random() % 4;
    const std::string text = RandomUtf8(random, blocks * kBlock);
    const bool valid = IsValidUtf8(text);
    const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t split = random() % blocks;
    std::vector<BlockMasks> masks(blocks);
    bool passed = split == 0 || GetParam().describe(bytes, split, nullptr, true, masks.data());
    const unsigned char* const before = split != 0 ? bytes + split * kBlock - 16 : nullptr;
    passed = passed && GetParam().describe(bytes + split * kBlock, blocks - split, before, true,
                                           masks.data() + split);
    ASSERT_EQ(passed, valid) << testing::PrintToString(text) << " split after " << split;
    refused += valid ? 0 : 1;
  }
  // Enough of the texts are ill-formed for the check to have been held to both verdicts.
  EXPECT_GT(refused, 500);
}

// Every byte from C0 up as a lead with every second byte; and after E0, ED, F0 and F4, whose second
// bytes have ranges of their own, every continuation byte and then every third byte (a second byte
// that continues nothing is refused whatever follows, as the pairs show). Each is made as long as
// its lead asks with the continuation byte 80, so that the bytes looked at decide the verdict.
std::vector<std::string> EveryLeadWithTheBytesAfterIt() {
  const auto sequence = [](std::initializer_list<unsigned> bytes) {
    std::string out;
    for (const unsigned byte : bytes) out += static_cast<char>(byte);
    const unsigned lead = *bytes.begin();
    const std::size_t length = lead >= 0xF8 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (out.size() < length) out.append(length - out.size(), '\x80');
    return out;
  };
  std::vector<std::string> sequences;
  for (unsigned first = 0xC0; first <= 0xFF; ++first) {
    for (unsigned second = 0; second <= 0xFF; ++second) {
      sequences.push_back(sequence({first, second}));
    }
  }
  for (const unsigned first : {0xE0U, 0xEDU, 0xF0U, 0xF4U}) {
    for (unsigned second = 0x80; second <= 0xBF; ++second) {
      for (unsigned third = 0; third <= 0xFF; ++third) {
        sequences.push_back(sequence({first, second, third}));
      }
    }
  }
  return sequences;
}

class ScanKernelUtf8Leads : public testing::TestWithParam<Kernel> {};
INSTANTIATE_TEST_SUITE_P(Kernels, ScanKernelUtf8Leads, testing::ValuesIn(AvailableKernels()),
                         KernelName);

// Each sequence amid ASCII, at the start of a block (judged with the bytes before it, handed in),
// across the edges of 16- and 32-byte vectors and across the block's end, is judged by every
// kernel as a plain decoder judges it. A table that misses one entry lets a few of these through.
// A kernel that checks no UTF-8 is judged by the check the reader then makes, a sequence at a
// time.
TEST_P(ScanKernelUtf8Leads, JudgeEverySequenceAsAPlainDecoderDoes) {
  const Kernel& kernel = GetParam();
  // 16 bytes before two blocks.
  std::string text(16 + (2 * kBlock), 'a');
  const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::vector<BlockMasks> masks(2);
  for (const std::string& sequence : EveryLeadWithTheBytesAfterIt()) {
    const bool valid = reference::IsUtf8(sequence);
    for (const std::size_t at : {std::size_t{0}, std::size_t{30}, kBlock - 2}) {
      text.replace(16 + at, sequence.size(), sequence);
      // The blocks the sequence lies in, and the ASCII after it.
      const std::size_t blocks = at + sequence.size() > kBlock ? 2 : 1;
      const bool passed = kernel.checks_utf8
                              ? kernel.describe(bytes + 16, blocks, bytes, true, masks.data())
                              : IsValidUtf8(text);
      ASSERT_EQ(passed, valid) << testing::PrintToString(sequence) << " at " << at;
      text.replace(16 + at, sequence.size(), sequence.size(), 'a');
    }
  }
}

class ScanKernelTokens : public testing::TestWithParam<Kernel> {};
INSTANTIATE_TEST_SUITE_P(Kernels, ScanKernelTokens, testing::ValuesIn(AvailableKernels()),
                         KernelName);

// Blocks with every number of tokens from none to 64, in random places: every offset written, in
// order, and nothing else counted.
TEST_P(ScanKernelTokens, WritesEveryTokensOffsetInOrder) {
  std::mt19937_64 random(20240615);
  constexpr std::size_t kBlocks = 65;
  std::array<std::uint64_t, kBlocks> tokens{};
  for (std::size_t block = 0; block < kBlocks; ++block) {
    // block bits set, chosen by clearing random bits from all 64 until that many are left.
    std::uint64_t bits = ~std::uint64_t{0};
    while (static_cast<std::size_t>(std::popcount(bits)) > block) {
      bits &= ~(std::uint64_t{1} << (random() % 64));
    }
    tokens.at(block) = bits;
  }
  std::shuffle(tokens.begin(), tokens.end(), random);
  const std::uint32_t first = 1000;
  std::vector<std::uint32_t> expected;
  for (std::size_t block = 0; block < kBlocks; ++block) {
    for (std::size_t bit = 0; bit < kBlock; ++bit) {
      if ((tokens.at(block) >> bit & 1) != 0) {
        expected.push_back(static_cast<std::uint32_t>(first + block * kBlock + bit));
      }
    }
  }
  std::vector<std::uint32_t> out(expected.size() + kWriteSlack);
  const std::size_t count = GetParam().write_tokens(tokens.data(), kBlocks, first, out.data());
  ASSERT_EQ(count, expected.size());
  out.resize(count);
  EXPECT_EQ(out, expected);
}

// Text that is mostly JSON, with strings full of escapes, runs of backslashes longer than a
// block, \u escapes cut by a block's end, and wrong escapes or bytes in strings, wrong_in_1000 of
// each 1000 of their pieces: size bytes of it.
std::string JsonLikeText(std::mt19937& random, std::size_t size, unsigned wrong_in_1000) {
  const auto pick = [&random](std::initializer_list<std::string_view> pieces) {
    return std::string(*(pieces.begin() + random() % pieces.size()));
  };
  std::string text;
  while (text.size() < size) {
    switch (random() % 8) {
      case 0:
        text += pick({" ", "\n", "\t", "\r\n  "});
        break;
      case 1:
        text += pick({"{", "}", "[", "]", ",", ":"});
        break;
      case 2:
        text += pick({"123", "-4.5e6", "true", "null", "0x", "\x01"});
        break;
      default: {
        text += '"';
        for (std::size_t piece = random() % 12; piece != 0; --piece) {
          const auto kind = random() % 1000;
          if (kind < wrong_in_1000) {
            text += pick({"\\q", "\x01", "\\uG123", "\\u1G23", "\\u12G4", "\\u123G", "\t"});
          } else if (kind < 700) {
            text += pick({"abc", "Zo\xC3\xAB", "\xE6\x97\xA5", "a b", "x"});
          } else if (kind < 996) {
            text += pick({"\\\"", "\\\\", "\\/", "\\n", "\\u00e9", "\\uD83D\\uDE00"});
          } else if (kind < 998) {
            text += std::string(2 * (30 + random() % 70), '\\');  // escapes itself, pair by pair
          } else {
            text += std::string(1 + (2 * (30 + random() % 70)), '\\') + '"';  // an escaped quote
          }
        }
        if (random() % 1000 != 0) text += '"';
        break;
      }
    }
  }
  text.resize(size);
  return text;
}

class ScanKernelWideScan : public testing::TestWithParam<Kernel> {};
std::vector<Kernel> KernelsWithAWideScan() {
  std::vector<Kernel> kernels = AvailableKernels();
  std::erase_if(kernels, [](const Kernel& kernel) { return !kernel.wide_block_scan; });
  return kernels;
}
INSTANTIATE_TEST_SUITE_P(Kernels, ScanKernelWideScan, testing::ValuesIn(KernelsWithAWideScan()),
                         KernelName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ScanKernelWideScan);

// The wide block scan, with the reader's block scan taking what it leaves as the reader does,
// finds what the block scan alone finds a block at a time: the same tokens in every block, the
// same block with the first fault, and the same string open or not at the end; however the
// blocks are handed to it.
TEST_P(ScanKernelWideScan, FindsWhatTheBlockScanFindsBlockByBlock) {
  std::mt19937 random(20261216);
  std::size_t wide_blocks = 0;
  std::size_t all_blocks = 0;
  int faulted = 0;
  for (int round = 0; round < 2000; ++round) {
    const std::size_t blocks = 8 + random() % 40;
    // Half the texts have no wrong pieces, so that most of them are scanned to their end.
    const std::string text = JsonLikeText(random, blocks * kBlock, random() % 2 == 0 ? 0 : 4);
    const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::vector<BlockMasks> masks(blocks);
    ASSERT_TRUE(GetParam().describe(bytes, blocks, nullptr, false, masks.data()));
    // Handed all that is left, or a random part of it, as the end of a turn of the reader's.
    const ScanOutcome wide = ScanWideFirst(GetParam(), masks, [&random](std::size_t left) {
      return random() % 2 == 0 ? left : 1 + random() % left;
    });
    ASSERT_EQ(wide, ScanBlockByBlock(masks)) << testing::PrintToString(text);
    wide_blocks += wide.wide_blocks;
    all_blocks += blocks;
    faulted += wide.faulted ? 1 : 0;
  }
  // Both ways of ending were seen often, and the wide scan took a good part of the blocks.
  EXPECT_GT(faulted, 200);
  EXPECT_LT(faulted, 1800);
  EXPECT_GT(wide_blocks, all_blocks / 4);
}

}  // namespace
}  // namespace orbelin::scan
