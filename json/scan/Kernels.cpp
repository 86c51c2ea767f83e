// The choice among the forms: every kernel this build holds, widest first, each with the test of
// whether this processor runs it, asked when the program runs.
#include "json/scan/Kernels.h"

#include <array>
#include <vector>

#include "json/scan/Forms.h"

namespace orbelin::scan {
namespace {

// The processor and the system both support the instructions (the compiler's test looks at
// whether the system saves the wide registers too).
#ifdef ORBELIN_AVX2
bool RunsAvx2() noexcept {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}
#endif
#ifdef ORBELIN_AVX512
bool RunsAvx512() noexcept {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0 &&
         __builtin_cpu_supports("avx512vbmi") != 0;
}
bool RunsAvx512CompressGfni() noexcept {
  return RunsAvx512() && __builtin_cpu_supports("avx512vbmi2") != 0 &&
         __builtin_cpu_supports("gfni") != 0;
}
#endif
bool RunsAnywhere() noexcept { return true; }

struct Built {
  Kernel kernel;
  bool (*runs)() noexcept = nullptr;
};

// Where the processor has VBMI2 and GFNI, the widest kernel makes a block's masks at once and packs
// token offsets with a compress; the masks made one by one and the plain writer are held to the
// same tests in the entry after it.
constexpr std::array kBuilt = {
#ifdef ORBELIN_AVX512
    Built{.kernel = {.name = "Avx512Vbmi2Gfni",
                     .describe = avx512::DescribeWithGfni,
                     .write_tokens = avx512::WriteTokensCompressed,
                     .scan_blocks = avx512::ScanBlocks,
                     .checks_utf8 = true},
          .runs = RunsAvx512CompressGfni},
    Built{.kernel = {.name = "Avx512",
                     .describe = avx512::Describe,
                     .write_tokens = portable::WriteTokens,
                     .scan_blocks = avx512::ScanBlocks,
                     .checks_utf8 = true},
          .runs = RunsAvx512},
#endif
#ifdef ORBELIN_AVX2
    Built{.kernel = {.name = "Avx2",
                     .describe = avx2::Describe,
                     .write_tokens = portable::WriteTokens,
                     .checks_utf8 = true},
          .runs = RunsAvx2},
#endif
#ifdef ORBELIN_SSE2
    // Built only where every processor the program can run on has SSE2.
    Built{.kernel = {.name = "Sse2",
                     .describe = sse2::Describe,
                     .write_tokens = portable::WriteTokens,
                     .checks_utf8 = true},
          .runs = RunsAnywhere},
#endif
    Built{.kernel = {.name = "Portable",
                     .describe = portable::Describe,
                     .write_tokens = portable::WriteTokens,
                     .checks_utf8 = false},
          .runs = RunsAnywhere},
};

}  // namespace

std::vector<Kernel> AvailableKernels() {
  std::vector<Kernel> kernels;
  for (const Built& built : kBuilt) {
    if (built.runs()) kernels.push_back(built.kernel);
  }
  return kernels;
}

const Kernel& WidestKernel() noexcept {
  for (const Built& built : kBuilt) {
    if (built.runs()) return built.kernel;
  }
  return kBuilt.back().kernel;
}

}  // namespace orbelin::scan
