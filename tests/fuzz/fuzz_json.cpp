// libFuzzer target for the JSON reader. For any bytes the reader must reach the same verdict as the
// reference reader beside this file, and for a document it accepts it must hold the same values:
// the same kinds, members in the same order under the same names, the same string and number
// texts. Both the reader itself and the loading of a settings file (byte-order mark, strict UTF-8,
// line ends) are held to it. The reader here reads through a tiny window, a block a turn, which
// its wide block scans never see: those are held to the block scan on the bytes themselves, and
// the reading of a short number at once to the grammar of numbers a byte at a time.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ReferenceJson.h"
#include "core/Error.h"
#include "json/FileReading.h"
#include "json/JSONValue.h"
#include "json/Number.h"
#include "json/scan/Block.h"
#include "json/scan/Kernels.h"
#include "support/BlockScans.h"
#include "support/Documents.h"
#include "support/Fakes.h"
#include "support/SameAsReference.h"

namespace {

constexpr std::string_view kNoMapping =
    "No mapping for the Unicode character exists in the target multi-byte code page";

using orbelin::JsonDocument;
using reference::Value;

[[noreturn]] void Fail(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "fuzz_json: %s %.*s\n", what, static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

// The reader's document must be the reference's, all the way down.
void CompareDocument(const JsonDocument& document, const std::optional<Value>& expected) {
  const std::string difference = orbelin::reference_check::DocumentDifference(document, expected);
  if (!difference.empty()) Fail(difference.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  // The reader on the bytes as they are: the verdict (any value, scalars too) and the document.
  const std::optional<Value> expected = reference::Parse(bytes);
  if (orbelin::documents::IsValidJSON(bytes) != expected.has_value()) {
    Fail(expected ? "reader rejects valid JSON" : "reader accepts invalid JSON");
  }
  CompareDocument(orbelin::documents::Parse(bytes), expected);

  // The same bytes as a settings file.
  orbelin::fakes::FakeOs os;
  const std::string path = "C:\\Data\\Preferences";
  os.files[path] = bytes;
  const std::string_view body =
      std::string_view(bytes).substr(bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0);
  try {
    const JsonDocument loaded = orbelin::LoadJSONFile(os, path);
    if (!reference::IsUtf8(body)) Fail("a file that is not UTF-8 loads");
    CompareDocument(loaded, reference::Parse(reference::AsLoaded(bytes)));
  } catch (const orbelin::Error& e) {
    if (reference::IsUtf8(body) || std::string_view(e.what()) != kNoMapping) {
      Fail("loading fails with", e.what());
    }
  }

  // Each wide block scan finds what the block scan finds a block at a time, handed all the blocks
  // at once or a few at a time, on the bytes made whole blocks with blanks.
  std::string blocks = bytes;
  blocks.resize(
      (bytes.size() + orbelin::scan::kBlock - 1) / orbelin::scan::kBlock * orbelin::scan::kBlock,
      ' ');
  std::vector<orbelin::scan::BlockMasks> masks(blocks.size() / orbelin::scan::kBlock);
  for (const orbelin::scan::Kernel& kernel : orbelin::scan::AvailableKernels()) {
    if (!kernel.wide_block_scan || masks.empty()) continue;
    kernel.describe(reinterpret_cast<const unsigned char*>(blocks.data()), masks.size(), nullptr,
                    false, masks.data());
    const orbelin::scan::ScanOutcome expected_scan = orbelin::scan::ScanBlockByBlock(masks);
    const auto all = [](std::size_t left) { return left; };
    const auto few = [](std::size_t left) { return std::min<std::size_t>(left, 11); };
    if (!(orbelin::scan::ScanWideFirst(kernel, masks, all) == expected_scan) ||
        !(orbelin::scan::ScanWideFirst(kernel, masks, few) == expected_scan)) {
      Fail("the wide block scan differs from the block scan with kernel", kernel.name);
    }
  }

  // A number read at once is read as the grammar a byte at a time reads it, from each of the
  // first bytes on, with bytes no number holds after the input.
  if constexpr (orbelin::kHasShortNumbers) {
    for (std::size_t from = 0; from < std::min<std::size_t>(size, 40); ++from) {
      const std::string number = bytes.substr(from) + std::string(orbelin::kShortNumberReach, 'x');
      const auto* const p = reinterpret_cast<const unsigned char*>(number.data());
      bool fits = false;
      const bool holds = orbelin::ShortNumberHolds(p, fits);
      bool ran_out = false;
      const unsigned char* const end = orbelin::NumberEnd(p, p + number.size(), ran_out);
      if (fits && holds != (end != nullptr && orbelin::EndsScalar(*end))) {
        Fail("a short number is read otherwise than a byte at a time");
      }
    }
  }
  return 0;
}
