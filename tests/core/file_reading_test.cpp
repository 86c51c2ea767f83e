#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Error.h"
#include "json/FileReading.h"
#include "profiles/FileProbe.h"
#include "support/Fakes.h"

namespace orbelin {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace orbelin::fakes;

constexpr const char* kPath = "C:\\data\\Local State";

// Only Error is caught, so an exception of another type escapes and fails the test. When nothing
// is thrown, the returned text matches no expected message and the comparison fails.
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
    const JsonDocument object = LoadJSONFile(os, kPath);
    ASSERT_TRUE(object.Root().IsObject());
    EXPECT_EQ(object.Root().Count(), 1u);

    // Any line-end style; the reader sees the same document.
    os.files[kPath] = std::string(prefix) + "[1,\r2,\n3\r\n]";
    const JsonDocument array = LoadJSONFile(os, kPath);
    ASSERT_TRUE(array.Root().IsArray());
    EXPECT_EQ(array.Root().Count(), 3u);
  }
}

TEST(LoadJSONFile, GivesNoneForTextThatIsNotADocument) {
  FakeOs os;
  // Scalars such as 123 are valid JSON but still give none. The last text has two byte order
  // marks: one is skipped, and the second is then stray text before the object.
  for (const char* text : {"", "\xEF\xBB\xBF", "  \r\n\t", "123", "\"text\"", "null", "{\"a\":1} x",
                           "{\"a\":", "\xEF\xBB\xBF\xEF\xBB\xBF{}"}) {
    os.files[kPath] = text;
    EXPECT_TRUE(LoadJSONFile(os, kPath).Root().IsNone()) << ::testing::PrintToString(text);
  }
}

TEST(LoadJSONFile, RefusesBytesThatAreNotUtf8) {
  FakeOs os;
  // The first text needs its length of 6 spelled out, because it contains zero bytes and would
  // otherwise end at the first of them. The third has a good byte order mark, so the mark alone
  // must not settle the verdict.
  for (const std::string& text :
       {std::string("\xFF\xFE{\0}\0", 6), std::string("{\"a\":\"caf\xE9\"}"),
        std::string("\xEF\xBB\xBF[\"\xED\xA0\x80\"]")}) {
    os.files[kPath] = text;
    EXPECT_EQ(ErrorOf([&] { (void)LoadJSONFile(os, kPath); }), kNoMappingText);
  }
}

// Large files are checked many bytes at a time, so a sequence is placed at every offset around the
// edges of those steps, at the very end, and in a file too short for one step, once in well-formed
// JSON and once with the JSON broken after it: the UTF-8 verdict must be the same everywhere.
TEST(LoadJSONFile, JudgesUtf8AtEveryPlaceOfALargeFileBeforeTheJson) {
  struct Sequence {
    const char* label;
    std::string bytes;
    bool valid;
  };
  const std::vector<Sequence> sequences = {
      {"two bytes", "\xC3\xA9", true},
      {"three bytes", "\xE2\x82\xAC", true},
      {"four bytes", "\xF0\x9F\x98\x80", true},
      {"lone continuation byte", "\x80", false},
      {"cut-short three bytes", "\xE2\x82", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"overlong", "\xC0\x80", false},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false},
      {"several in a row",
       "\xC3\xA9"
       "a\xE2\x82\xAC\xF0\x9F\x98\x80\xC3\xA9",
       true},
      {"ill-formed after well-formed", "\xC3\xA9\xE2\x82\xAC\x80", false},
  };
  FakeOs os;
  for (const Sequence& sequence : sequences) {
    SCOPED_TRACE(sequence.label);
    for (const std::size_t total : {std::size_t{40}, std::size_t{300}}) {
      // Two bytes are kept at each end for the bracket and quote. With 40 bytes in total and a
      // sequence of three, at runs from 2 to 35.
      for (std::size_t at = 2; at + sequence.bytes.size() + 2 <= total; ++at) {
        // ["aaa<sequence>aaa"] of total bytes, the sequence starting at byte at.
        std::string text = "[\"" + std::string(at - 2, 'a') + sequence.bytes;
        text += std::string(total - 2 - text.size(), 'a') + "\"]";
        ASSERT_EQ(text.size(), total);
        for (const bool broken : {false, true}) {
          // Dropping the closing bracket breaks the JSON without touching the sequence. A valid
          // sequence then gives none, while an ill-formed one must still throw the UTF-8 error,
          // which shows that the encoding is judged first.
          os.files[kPath] = broken ? text.substr(0, text.size() - 1) : text;
          if (sequence.valid) {
            EXPECT_EQ(LoadJSONFile(os, kPath).Root().IsNone(), broken) << total << " " << at;
          } else {
            EXPECT_EQ(ErrorOf([&] { (void)LoadJSONFile(os, kPath); }), kNoMappingText)
                << total << " " << at << (broken ? " broken" : "");
          }
        }
      }
      // As the file's last bytes, where a cut-short sequence has nothing after it.
      os.files[kPath] = "[\"" + std::string(total - 4, 'a') + "\"]" + sequence.bytes;
      if (sequence.valid) {
        EXPECT_TRUE(LoadJSONFile(os, kPath).Root().IsNone()) << total;
      } else {
        EXPECT_EQ(ErrorOf([&] { (void)LoadJSONFile(os, kPath); }), kNoMappingText) << total;
      }
    }
  }
}

TEST(LoadJSONFile, NamesThePathAndTheTrimmedSystemTextWhenTheFileCannotBeOpened) {
  FakeOs os;
  // The fake holds no files yet, so the open fails as a missing file. The expected text has no
  // closing full stop.
  EXPECT_EQ(ErrorOf([&] { (void)LoadJSONFile(os, kPath); }),
            "Cannot open file \"C:\\data\\Local State\". The system cannot find the file "
            "specified");
  // A code set for the path makes the open fail with that system error, here a sharing violation.
  os.failures[kPath] = 32;
  EXPECT_EQ(ErrorOf([&] { (void)LoadJSONFile(os, kPath); }),
            "Cannot open file \"C:\\data\\Local State\". The process cannot access the file "
            "because it is being used by another process");
}

TEST(AsObject, KeepsNoneAndObjectsAndRefusesEverythingElse) {
  FakeOs os;
  os.files[kPath] = "{}";
  const JsonDocument object = LoadJSONFile(os, kPath);
  EXPECT_TRUE(AsObject(object.Root()).IsObject());
  EXPECT_TRUE(AsObject(JSONValue()).IsNone());
  os.files[kPath] = "[1]";
  const JsonDocument array = LoadJSONFile(os, kPath);
  EXPECT_EQ(ErrorOf([&] { (void)AsObject(array.Root()); }), "Invalid class typecast");
}

TEST(ReadTextFile, ShowsThePrefixRunTogetherWithTheFailureText) {
  struct Case {
    std::uint32_t code;
    const char* text;
  };
  // Codes with a text of their own show it; 32 and 1392 have none here and fall back to "I/O
  // error" with the number.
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
  // An empty file still has to be read once: silence alone would not prove that the read took
  // place.
  EXPECT_EQ(os.reads, 1);
}

TEST(ReadTextFile, RefusesPathsLongerThan259CharactersWithoutCatchingIt) {
  FakeOs os;
  RecordingView view;
  // The folder has 3 + 240 + 1 = 244 characters, so 15 more make the 259 of the longest path
  // accepted.
  const std::string folder = "C:\\" + std::string(240, 'a') + "\\";
  // 259 characters still read (and here fail as a missing file); 260 are refused outright.
  const std::string fits = folder + std::string(259 - folder.size(), 'b');
  ReadTextFile(os, view, fits, "Error occurred. ");
  EXPECT_THAT(view.shown, ElementsAre(Message("Error occurred. File not found")));

  view.shown.clear();
  // Unlike a failed read, this refusal is thrown to the caller, and the view must stay empty.
  EXPECT_EQ(ErrorOf([&] { ReadTextFile(os, view, fits + "b", "Error occurred. "); }),
            "Invalid filename");
  EXPECT_THAT(view.shown, IsEmpty());

  // Characters count, not bytes: 259 non-ASCII characters still fit.
  std::string wide = "C:\\";
  while (wide.size() < 3 + 256 * 2) wide += "\xC3\xA9";
  // The path now has 3 + 256 = 259 characters in 3 + 512 = 515 bytes. A limit counted in bytes
  // would throw here instead of showing the missing-file message.
  ReadTextFile(os, view, wide, "Error occurred. ");
  EXPECT_THAT(view.shown, ElementsAre(Message("Error occurred. File not found")));
}

}  // namespace
}  // namespace orbelin
