// Documents made straight from text, for tests: read as the program reads a file's bytes, with the
// widest scan kernel this processor runs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "json/JSONValue.h"
#include "json/ReadWithKernel.h"
#include "json/scan/Kernels.h"

namespace orbelin::documents {

// Parses bytes[start..] as one JSON document. The root is none unless the text is an object or an
// array, nested at most JsonDocument::kMaxDepth deep, followed by nothing but blanks.
inline JsonDocument Parse(std::string bytes, std::size_t start = 0) {
  return ParseWithKernel(std::move(bytes), start, scan::WidestKernel());
}

// The reader's verdict on the syntax alone: true when the text is one JSON value of any kind (a
// top-level scalar too), nested at most kMaxDepth deep, followed by nothing but blanks.
inline bool IsValidJSON(std::string_view text) {
  return IsValidJsonWithKernel(text, scan::WidestKernel());
}

}  // namespace orbelin::documents
