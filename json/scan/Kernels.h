// The scan kernels: each describes blocks of bytes with their masks, and writes token offsets from
// token masks, in its own way, for the processors that can run it. Which of them this processor
// runs is asked when the program runs: the reader takes the widest, and the tests run every one.
#pragma once

#include <string_view>
#include <vector>

#include "json/scan/Block.h"

namespace orbelin::scan {

struct Kernel {
  std::string_view name;  // letters and digits only, fit for a test's name
  DescribeBlocks describe = nullptr;
  WriteTokens write_tokens = nullptr;
  // Whether describe checks UTF-8 when asked to; where it does not, the reader checks it apart.
  bool checks_utf8 = false;
  // How many of this kernel's blocks the reader's block scan takes at once, a block a 64-bit lane
  // of a vector the processor has wherever the kernel runs: eight with AVX-512, four with AVX2; 0
  // for a block at a time.
  unsigned wide_block_scan = 0;
};

// The kernels this processor runs, widest first; the portable one, which runs anywhere, last.
std::vector<Kernel> AvailableKernels();

// The first of them: the one the reader scans with unless it is told otherwise.
const Kernel& WidestKernel() noexcept;

}  // namespace orbelin::scan
