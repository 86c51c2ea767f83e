#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "core/Error.h"
#include "json/FileReading.h"
#include "support/Fakes.h"

namespace orbelin {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace orbelin::fakes;

constexpr const char* kPath = "C:\\data\\Local State";

std::string ErrorOf(const auto& action) {
  try {
    action();
  } catch (const Error& e) {
    return e.what();
  }
  return "(no failure)";
}

TEST(LoadJSONFile, ParsesObjectsAndArraysWithOrWithoutOneByteOrderMark) {
  FakeOs os;
  for (const char* prefix : {"", "\xEF\xBB\xBF"}) {
    os.files[kPath] = std::string(prefix) + "{\"a\":1}\r\n";
    const JSONDocument object = LoadJSONFile(os, kPath);
    ASSERT_TRUE(object.Root().IsObject());
    EXPECT_EQ(object.Root().Count(), 1u);

    // Any line-end style; the reader sees the same document.
    os.files[kPath] = std::string(prefix) + "[1,\r2,\n3\r\n]";
    const JSONDocument array = LoadJSONFile(os, kPath);
    ASSERT_TRUE(array.Root().IsArray());
    EXPECT_EQ(array.Root().Count(), 3u);
  }
}

TEST(LoadJSONFile, GivesNoneForTextThatIsNotADocument) {
  FakeOs os;
  for (const char* text : {"", "\xEF\xBB\xBF", "  \r\n\t", "123", "\"text\"", "null", "{\"a\":1} x",
                           "{\"a\":", "\xEF\xBB\xBF\xEF\xBB\xBF{}"}) {
    os.files[kPath] = text;
    EXPECT_TRUE(LoadJSONFile(os, kPath).Root().IsNone()) << ::testing::PrintToString(text);
  }
}

TEST(LoadJSONFile, RefusesBytesThatAreNotUtf8) {
  FakeOs os;
  for (const std::string& text :
       {std::string("\xFF\xFE{\0}\0", 6), std::string("{\"a\":\"caf\xE9\"}"),
        std::string("\xEF\xBB\xBF[\"\xED\xA0\x80\"]")}) {
    os.files[kPath] = text;
    EXPECT_EQ(ErrorOf([&] { (void)LoadJSONFile(os, kPath); }), kNoMapping);
  }
}

TEST(LoadJSONFile, NamesThePathAndTheTrimmedSystemTextWhenTheFileCannotBeOpened) {
  FakeOs os;
  EXPECT_EQ(ErrorOf([&] { (void)LoadJSONFile(os, kPath); }),
            "Cannot open file \"C:\\data\\Local State\". The system cannot find the file "
            "specified");
  os.failures[kPath] = 32;
  EXPECT_EQ(ErrorOf([&] { (void)LoadJSONFile(os, kPath); }),
            "Cannot open file \"C:\\data\\Local State\". The process cannot access the file "
            "because it is being used by another process");
}

TEST(AsObject, KeepsNoneAndObjectsAndRefusesEverythingElse) {
  FakeOs os;
  os.files[kPath] = "{}";
  const JSONDocument object = LoadJSONFile(os, kPath);
  EXPECT_TRUE(AsObject(object.Root()).IsObject());
  EXPECT_TRUE(AsObject(JSONValue()).IsNone());
  os.files[kPath] = "[1]";
  const JSONDocument array = LoadJSONFile(os, kPath);
  EXPECT_EQ(ErrorOf([&] { (void)AsObject(array.Root()); }), "Invalid class typecast");
}

TEST(ReadTextFile, ShowsThePrefixRunTogetherWithTheFailureText) {
  struct Case {
    std::uint32_t code;
    const char* text;
  };
  const Case cases[] = {
      {2, "File not found"},     {3, "Invalid filename"},        {4, "Too many open files"},
      {5, "File access denied"}, {32, "I/O error 32"},           {100, "Read beyond end of file"},
      {101, "Disk full"},        {106, "Invalid numeric input"}, {1392, "I/O error 1392"}};
  for (const Case& c : cases) {
    FakeOs os;
    os.failures[kPath] = c.code;
    RecordingView view;
    ReadTextFile(os, view, kPath, "Error occurred.");
    EXPECT_THAT(view.shown, ElementsAre(Message(std::string("Error occurred.") + c.text)));
  }
}

TEST(ReadTextFile, SaysNothingWhenTheFileReads) {
  FakeOs os;
  os.files[kPath] = "";
  RecordingView view;
  ReadTextFile(os, view, kPath, "Error occurred. ");
  EXPECT_THAT(view.shown, IsEmpty());
  EXPECT_EQ(os.reads, 1);
}

TEST(ReadTextFile, RefusesPathsLongerThan259CharactersWithoutCatchingIt) {
  FakeOs os;
  RecordingView view;
  const std::string folder = "C:\\" + std::string(240, 'a') + "\\";
  // 259 characters still read (and here fail as a missing file); 260 are refused outright.
  const std::string fits = folder + std::string(259 - folder.size(), 'b');
  ReadTextFile(os, view, fits, "Error occurred. ");
  EXPECT_THAT(view.shown, ElementsAre(Message("Error occurred. File not found")));

  view.shown.clear();
  EXPECT_EQ(ErrorOf([&] { ReadTextFile(os, view, fits + "b", "Error occurred. "); }),
            "Invalid filename");
  EXPECT_THAT(view.shown, IsEmpty());

  // Characters count, not bytes: 259 non-ASCII characters still fit.
  std::string wide = "C:\\";
  while (wide.size() < 3 + 256 * 2) wide += "\xC3\xA9";
  ReadTextFile(os, view, wide, "Error occurred. ");
  EXPECT_THAT(view.shown, ElementsAre(Message("Error occurred. File not found")));
}

}  // namespace
}  // namespace orbelin
