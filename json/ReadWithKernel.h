// The reader with the blocks described by a kernel of the caller's choice (one of
// scan::AvailableKernels()), where JsonDocument::ParseUtf8 takes the widest this processor runs and
// means the same. ParseWithKernel reads bytes that need no UTF-8 check, and IsValidJsonWithKernel
// gives the verdict on the syntax alone, a top-level scalar too. Every kernel gives the same
// results: the tests hold each to that through these. The layers above the reader never choose a
// kernel, and do not see this.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/Os.h"
#include "json/JSONValue.h"
#include "json/scan/Kernels.h"

namespace orbelin {

JsonDocument ParseWithKernel(std::string bytes, std::size_t start, const scan::Kernel& kernel);
std::optional<JsonDocument> ParseUtf8WithKernel(std::unique_ptr<FileContent> content,
                                                std::size_t start, const scan::Kernel& kernel);
bool IsValidJsonWithKernel(std::string_view text, const scan::Kernel& kernel);

}  // namespace orbelin
