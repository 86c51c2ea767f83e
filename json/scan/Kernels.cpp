// The choice among the forms: every kernel this build holds, widest first, each with the test of
// whether this processor runs it, asked when the program runs.
#include "json/scan/Kernels.h"

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "json/scan/Forms.h"
#include "json/scan/Processor.h"

namespace orbelin::scan {
namespace {

bool RunsAnywhere() noexcept { return true; }

struct Built {
  Kernel kernel;
  bool (*runs)() noexcept = nullptr;
};

// Widest first. The first two both need AVX-512. The first makes a block's eight masks with one
// GFNI transform and writes the token offsets with VBMI2's compress. The second makes each mask
// with a test of its own and writes the offsets one at a time; it runs wherever the first runs, so
// the tests, which run every kernel, hold both ways to the same results. Where a test build
// emulates AVX-512 (Processor.h), both run on any processor, and their names say so.
constexpr std::array kBuilt = {
#ifdef ORBELIN_AVX512
    Built{.kernel = {.name = kAvx512Emulated ? "EmulatedAvx512Vbmi2Gfni" : "Avx512Vbmi2Gfni",
                     .describe = avx512::DescribeWithGfni,
                     .write_tokens = avx512::WriteTokensCompressed,
                     .checks_utf8 = true,
                     .wide_block_scan = 8},
          .runs = HasAvx512Vbmi2Gfni},
    Built{.kernel = {.name = kAvx512Emulated ? "EmulatedAvx512" : "Avx512",
                     .describe = avx512::Describe,
                     .write_tokens = portable::WriteTokens,
                     .checks_utf8 = true,
                     .wide_block_scan = 8},
          .runs = HasAvx512},
#endif
#ifdef ORBELIN_AVX2
    Built{.kernel = {.name = "Avx2",
                     .describe = avx2::Describe,
                     .write_tokens = avx2::WriteTokens,
                     .checks_utf8 = true,
                     .wide_block_scan = 4},
          .runs = HasAvx2},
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

// For measuring only: a build may be told to take no kernel wider than one it names (the CMake
// setting ORBELIN_WIDEST_KERNEL, empty by default), and then behaves as on a processor that runs
// none wider, so that a narrower kernel's speed can be measured on a processor that has more. The
// program is never built so.
#ifdef ORBELIN_WIDEST_KERNEL
inline constexpr std::string_view kWidestAllowed = ORBELIN_WIDEST_KERNEL;
#else
inline constexpr std::string_view kWidestAllowed;
#endif

// Where the kernels that may be taken begin in kBuilt.
constexpr std::size_t FirstAllowed() {
  for (std::size_t i = 0; i < kBuilt.size(); ++i) {
    if (kWidestAllowed.empty() || kBuilt.at(i).kernel.name == kWidestAllowed) return i;
  }
  return kBuilt.size();
}
inline constexpr std::size_t kFirstAllowed = FirstAllowed();
static_assert(kFirstAllowed < kBuilt.size(), "ORBELIN_WIDEST_KERNEL names no kernel of this build");

}  // namespace

std::vector<Kernel> AvailableKernels() {
  std::vector<Kernel> kernels;
  for (const Built& built : std::span(kBuilt).subspan<kFirstAllowed>()) {
    if (built.runs()) kernels.push_back(built.kernel);
  }
  return kernels;
}

const Kernel& WidestKernel() noexcept {
  for (const Built& built : std::span(kBuilt).subspan<kFirstAllowed>()) {
    if (built.runs()) return built.kernel;
  }
  return kBuilt.back().kernel;
}

}  // namespace orbelin::scan
