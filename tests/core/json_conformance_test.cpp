// The reader against a public JSON parsing suite, with each scan kernel this processor runs: every
// y_ file must be accepted and every n_ file rejected (i_ files may go either way;
// docs/json-conformance.md lists what happens to each).
//
// The verdict judged is the syntax one, from IsValidJSON, because the suite has top-level scalars
// among its valid files and Parse never makes a document of those. Loading a file first checks
// that it is UTF-8 and fails otherwise, so a file counts as accepted only when both the encoding
// check and the reader accept it: some n_ files are well-formed JSON apart from their encoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/Os.h"
#include "json/JSONValue.h"
#include "json/ReadWithKernel.h"
#include "json/scan/Kernels.h"
#include "support/Kernels.h"
#include "support/StringContent.h"

#ifndef ORBELIN_JSON_SUITE_DIR
#error "ORBELIN_JSON_SUITE_DIR names the conformance suite's test_parsing folder"
#endif

namespace orbelin {
namespace {

// The suite's folder: ORBELIN_JSON_SUITE_DIR in the environment where it is set (CTest sets it, and
// the test bundle's runner sets it to the bundle's copy), else where the build found it.
std::filesystem::path SuiteFolder() {
#ifdef _WIN32
  const wchar_t* folder = _wgetenv(L"ORBELIN_JSON_SUITE_DIR");
#else
  const char* folder = std::getenv("ORBELIN_JSON_SUITE_DIR");
#endif
  if (folder != nullptr && *folder != 0) return folder;
  return ORBELIN_JSON_SUITE_DIR;
}

struct SuiteFile {
  std::string test_name;  // the file name made fit for a test name
  std::filesystem::path path;
};

void PrintTo(const SuiteFile& file, std::ostream* out) { *out << file.path.filename().string(); }

// The suite's files whose names start with prefix, sorted. Runs while tests are registered, so it
// reports a missing folder as an empty list rather than throwing.
std::vector<SuiteFile> ListSuite(std::string_view prefix) {
  std::vector<std::filesystem::path> paths;
  std::error_code error;
  std::filesystem::directory_iterator it(SuiteFolder(), error);
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) == 0 && it->path().extension() == ".json") {
      paths.push_back(it->path());
    }
  }
  std::sort(paths.begin(), paths.end());

  std::vector<SuiteFile> files;
  std::set<std::string> used;
  for (const std::filesystem::path& path : paths) {
    std::string name = path.stem().string();
    for (char& c : name) {
      const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
      if (!keep) c = '_';
    }
    const std::string base = name;
    for (int n = 2; !used.insert(name).second; ++n) name = base + "_" + std::to_string(n);
    files.push_back({name, path});
  }
  return files;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Well-formed UTF-8 as the loader demands it: no overlong forms, no surrogates, nothing past
// U+10FFFF, no truncated sequence.
bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t extra;
    unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (text.size() - i <= extra) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if (k == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF)) return false;
    }
    i += extra + 1;
  }
  return true;
}

bool StartsWithContainer(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && (text[first] == '{' || text[first] == '[');
}

// A file of the suite, read with one kernel.
using KernelAndFile = std::tuple<scan::Kernel, SuiteFile>;

std::string TestName(const testing::TestParamInfo<KernelAndFile>& info) {
  return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).test_name;
}

// The suite's files whose names start with prefix, each with every kernel.
auto WithEveryKernel(std::string_view prefix) {
  return testing::Combine(testing::ValuesIn(scan::AvailableKernels()),
                          testing::ValuesIn(ListSuite(prefix)));
}

class JsonSuiteAccepts : public testing::TestWithParam<KernelAndFile> {};
class JsonSuiteRejects : public testing::TestWithParam<KernelAndFile> {};
class JsonSuiteAny : public testing::TestWithParam<KernelAndFile> {};

TEST_P(JsonSuiteAccepts, File) {
  const auto& [kernel, file] = GetParam();
  const std::string bytes = ReadFile(file.path);
  EXPECT_TRUE(IsValidUtf8(bytes));
  EXPECT_TRUE(IsValidJsonWithKernel(bytes, kernel));
}

TEST_P(JsonSuiteRejects, File) {
  const auto& [kernel, file] = GetParam();
  const std::string bytes = ReadFile(file.path);
  EXPECT_FALSE(IsValidUtf8(bytes) && IsValidJsonWithKernel(bytes, kernel));
}

// For every file, y_, n_ and i_: Parse makes a document exactly when the syntax is valid and the
// top-level value is an object or an array.
TEST_P(JsonSuiteAny, ParseAgreesWithTheSyntaxVerdict) {
  const auto& [kernel, file] = GetParam();
  const std::string bytes = ReadFile(file.path);
  const bool valid = IsValidJsonWithKernel(bytes, kernel);
  EXPECT_EQ(!ParseWithKernel(bytes, 0, kernel).Root().IsNone(),
            valid && StartsWithContainer(bytes));
}

// For every file: the reader's own UTF-8 check, which loading a file makes, agrees with the local
// one.
TEST_P(JsonSuiteAny, Utf8VerdictAgreesWithTheLocalCheck) {
  const auto& [kernel, file] = GetParam();
  std::string bytes = ReadFile(file.path);
  const bool valid = IsValidUtf8(bytes);
  auto content = std::make_unique<StringContent>(std::move(bytes));
  EXPECT_EQ(ParseUtf8WithKernel(std::move(content), 0, kernel).has_value(), valid);
}

INSTANTIATE_TEST_SUITE_P(Valid, JsonSuiteAccepts, WithEveryKernel("y_"), TestName);
INSTANTIATE_TEST_SUITE_P(Invalid, JsonSuiteRejects, WithEveryKernel("n_"), TestName);
INSTANTIATE_TEST_SUITE_P(All, JsonSuiteAny, WithEveryKernel(""), TestName);

TEST(JsonSuite, FolderHoldsTheSuite) {
  // An empty or missing folder would make the tests above vanish instead of fail.
  EXPECT_FALSE(ListSuite("y_").empty()) << SuiteFolder();
  EXPECT_FALSE(ListSuite("n_").empty()) << SuiteFolder();
  EXPECT_FALSE(ListSuite("i_").empty()) << SuiteFolder();
}

class JsonSuiteScalars : public testing::TestWithParam<scan::Kernel> {};
INSTANTIATE_TEST_SUITE_P(Kernels, JsonSuiteScalars, testing::ValuesIn(scan::AvailableKernels()),
                         scan::KernelName);

TEST_P(JsonSuiteScalars, ValidTopLevelScalarsGiveNoDocument) {
  const std::string_view scalars[] = {
      "y_structure_lonely_int.json",   "y_structure_lonely_string.json",
      "y_structure_lonely_true.json",  "y_structure_lonely_null.json",
      "y_structure_string_empty.json", "y_structure_lonely_negative_real.json",
  };
  for (const std::string_view name : scalars) {
    SCOPED_TRACE(std::string(name));
    const std::filesystem::path path = SuiteFolder() / name;
    ASSERT_TRUE(std::filesystem::exists(path));
    const std::string bytes = ReadFile(path);
    EXPECT_TRUE(IsValidJsonWithKernel(bytes, GetParam()));
    EXPECT_TRUE(ParseWithKernel(bytes, 0, GetParam()).Root().IsNone());
  }
}

TEST(JsonSuite, LocalUtf8CheckIsStrict) {
  // The n_ verdicts lean on this check, so it must reject what the loader rejects.
  struct Case {
    std::string_view bytes;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true},
      {"\xF4\x8F\xBF\xBF", true},
      {"\xC0\x80", false},          // overlong NUL
      {"\xE0\x9F\xBF", false},      // overlong three bytes
      {"\xF0\x8F\xBF\xBF", false},  // overlong four bytes
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\xC3", false},              // truncated
      {"\xE2\x82", false},
      {"\x80", false},
      {"\xFF", false},
      {"\xC3\x28", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(IsValidUtf8(c.bytes), c.valid);
  }
}

}  // namespace
}  // namespace orbelin
