// The scan kernels as test parameters: a test of the reader runs once with each kernel this
// processor runs, the portable one always among them.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "json/scan/Kernels.h"

namespace orbelin::scan {

// How GoogleTest shows a kernel in a failure.
inline void PrintTo(const Kernel& kernel, std::ostream* out) { *out << kernel.name; }

// A test's name for a kernel.
inline std::string KernelName(const testing::TestParamInfo<Kernel>& info) {
  return std::string(info.param.name);
}

}  // namespace orbelin::scan
