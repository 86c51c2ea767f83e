/*
 * Compares the OPML export with whole expected strings, so attribute order, line ends and the byte
 * order mark all count, and covers the site address and attribute escaping helpers with tables of
 * input and result. The file tests write through a FakeOs, which keeps contents by full path and
 * takes the error a path or a writing step is to meet. After a failed write they look at the
 * exception text and at what the fake still holds.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/Error.h"
#include "export/Opml.h"
#include "support/Fakes.h"

namespace orbelin {
namespace {

using namespace orbelin::fakes;

// The head and the opening body tag share one line ended by CRLF. The byte order mark is not part
// of it, so each expectation puts it in front.
const std::string kFirstLine =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><opml version=\"2.0\"><head><title>myFeeds.opml"
    "</title></head><body>\r\n";
const std::string kLastLine = "</body></opml>\r\n";

TEST(Opml, WithoutFeedsHasTheFirstAndLastLineBehindTheByteOrderMark) {
  EXPECT_EQ(BuildOpml({}), "\xEF\xBB\xBF" + kFirstLine + kLastLine);
}

TEST(Opml, WritesOneOutlineLinePerFeedInOrder) {
  // Literals are split after \xBC because the "c" that follows is a hex digit and would be taken
  // into the escape. The empty entry checks that a feed without title or address still gets its
  // line.
  const std::vector<FeedEntry> feeds = {
      {"Caf\xC3\xA9 & K\xC3\xBC"
       "che",
       "https://example.org/feeds/all.xml"},
      {"", ""},
      {"Say \"<hi>\"", "http://a.example/?x=1&y=2"},
  };
  EXPECT_EQ(
      BuildOpml(feeds),
      "\xEF\xBB\xBF" + kFirstLine +
          "<outline text=\"Caf\xC3\xA9 &amp; K\xC3\xBC"
          "che\" description=\"Caf\xC3\xA9 &amp; "
          "K\xC3\xBC"
          "che\" htmlUrl=\"https://example.org\" language=\"unknown\" title=\"Caf\xC3\xA9 "
          "&amp; K\xC3\xBC"
          "che\" type=\"rss\" version=\"RSS2\" "
          "xmlUrl=\"https://example.org/feeds/all.xml\"/>\r\n"
          "<outline text=\"\" description=\"\" htmlUrl=\"http://\" language=\"unknown\" "
          "title=\"\" type=\"rss\" version=\"RSS2\" xmlUrl=\"\"/>\r\n"
          "<outline text=\"Say &quot;&lt;hi>&quot;\" description=\"Say &quot;&lt;hi>&quot;\" "
          "htmlUrl=\"http://a.example\" language=\"unknown\" title=\"Say &quot;&lt;hi>&quot;\" "
          "type=\"rss\" version=\"RSS2\" xmlUrl=\"http://a.example/?x=1&amp;y=2\"/>\r\n" +
          kLastLine);
}

TEST(SiteRootOf, KeepsSchemeAndHostPart) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://example.com/feed.xml", "http://example.com"},
      {"https://example.com/a/b/c", "https://example.com"},
      {"example.com/rss", "http://example.com"},
      {"http://example.com", "http://example.com"},
      {"https://example.com", "https://example.com"},
      {"HTTPS://Host.example/x", "https://Host.example"},
      {"Http://Host.example/x", "http://Host.example"},
      {"http://user@host:8080/x", "http://user@host:8080"},
      {"http://host?q=1/x", "http://host?q=1"},
      {"ftp://files.example/x", "http://ftp:"},
      {"http://https://h.example/x", "https://h.example"},
      {"", "http://"},
  };
  for (const auto& [url, root] : cases) EXPECT_EQ(SiteRootOf(url), root) << url;
}

TEST(EscapeAttribute, KeepsTheLineWholeAndTheXmlWellFormed) {
  // Raw line breaks and tabs become character references, since an XML reader turns raw ones in an
  // attribute into spaces. Other control characters have no form in XML 1.0 and become U+FFFD. The
  // explicit length 13 carries the text past its NUL: 3+1+4+1+3+1.
  const std::pair<std::string, std::string> cases[] = {
      {"a&b<c>d\"e'f", "a&amp;b&lt;c>d&quot;e'f"},
      {"line\r\nbreak\ttab", "line&#13;&#10;break&#9;tab"},
      {std::string("nul\0bell\x07"
                   "esc\x1F",
                   13),
       "nul\xEF\xBF\xBD"
       "bell\xEF\xBF\xBD"
       "esc\xEF\xBF\xBD"},
      {"\xEF\xBF\xBE\xEF\xBF\xBF", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // U+FFFE, U+FFFF
      {"\xEF\xBF\xBD\xEF\xBB\xBF\xE6\x97\xA5", "\xEF\xBF\xBD\xEF\xBB\xBF\xE6\x97\xA5"},  // kept
  };
  for (const auto& [text, escaped] : cases) {
    EXPECT_EQ(EscapeAttribute(text), escaped) << ::testing::PrintToString(text);
  }
}

TEST(WriteOpmlFile, ReplacesTheFileInTheWorkingFolder) {
  FakeOs os;
  os.files["C:\\work\\myFeeds.opml"] = "old content that is longer than the new one";
  WriteOpmlFile(os, kOpmlFileName, {{"T", "http://h/f"}});
  EXPECT_EQ(os.files["C:\\work\\myFeeds.opml"],
            "\xEF\xBB\xBF" + kFirstLine +
                "<outline text=\"T\" description=\"T\" htmlUrl=\"http://h\" language=\"unknown\" "
                "title=\"T\" type=\"rss\" version=\"RSS2\" xmlUrl=\"http://h/f\"/>\r\n" +
                kLastLine);
}

TEST(WriteOpmlFile, ReportsFailuresWithTheFullPathAndKeepsTheEarlierFile) {
  FakeOs os;
  os.files["C:\\work\\myFeeds.opml"] = "earlier";
  os.failures["C:\\work\\myFeeds.opml"] = 5;
  try {
    WriteOpmlFile(os, kOpmlFileName, {});
    FAIL() << "no failure";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Cannot create file \"C:\\work\\myFeeds.opml\". Access is denied");
  }
  // The path's own error is removed so that the write step set next is the one that fails.
  os.failures.clear();
  os.replaceFailure = FakeOs::StepFailure{FakeOs::Step::kWrite, 0};
  try {
    WriteOpmlFile(os, kOpmlFileName, {});
    FAIL() << "no failure";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Stream write error");
  }
  EXPECT_EQ(os.files["C:\\work\\myFeeds.opml"], "earlier");
}

// A file that cannot be made, or put in place, is named with the system's reason. One that was made
// but whose bytes could not be written out (a full disk) is a write error, whichever of the writing
// steps failed: the system's reason would wrongly say the file could not be created. Either way an
// earlier file stays as it was, and where there was none, none appears.
TEST(WriteOpmlFile, TellsAFailedWriteFromAFailedCreate) {
  using Step = FakeOs::Step;
  const std::string cannotCreate = "Cannot create file \"C:\\work\\myFeeds.opml\". ";
  struct Case {
    const char* label;
    FakeOs::StepFailure failure;
    std::string message;
  };
  // The step decides the message, not the error number: 112 names the file and the full disk when
  // creating fails, but gives "Stream write error" when writing, flushing or closing fails.
  const std::vector<Case> cases = {
      {"create refused", {Step::kCreate, 5}, cannotCreate + "Access is denied"},
      {"create on a write-protected disk",
       {Step::kCreate, 19},
       cannotCreate + "The media is write protected"},
      {"create on a full disk",
       {Step::kCreate, 112},
       cannotCreate + "There is not enough space on the disk"},
      {"put in place refused", {Step::kPlace, 5}, cannotCreate + "Access is denied"},
      {"write on a full disk", {Step::kWrite, 112}, "Stream write error"},
      {"write past a full disk", {Step::kWrite, 39}, "Stream write error"},
      {"write that stores nothing", {Step::kWrite, 0}, "Stream write error"},
      {"flush", {Step::kFlush, 112}, "Stream write error"},
      {"close", {Step::kClose, 112}, "Stream write error"},
  };
  const std::string output = "C:\\work\\myFeeds.opml";
  for (const Case& c : cases) {
    for (const std::optional<std::string>& earlier :
         {std::optional<std::string>("earlier"), std::optional<std::string>()}) {
      SCOPED_TRACE(std::string(c.label) + (earlier ? ", earlier file" : ", no earlier file"));
      FakeOs os;
      if (earlier) os.files[output] = *earlier;
      os.replaceFailure = c.failure;
      try {
        WriteOpmlFile(os, kOpmlFileName, {{"T", "http://h/f"}});
        // ADD_FAILURE records the failure and goes on, so the check of the file below and the
        // remaining cases still run; FAIL would leave the test.
        ADD_FAILURE() << "no failure";
      } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), c.message);
      }
      // Looked up with find because operator[] would insert an empty string, and a file that was
      // never made would then look like an empty one.
      const auto file = os.files.find(output);
      EXPECT_EQ(file == os.files.end() ? std::nullopt : std::optional(file->second), earlier);
    }
  }
}

}  // namespace
}  // namespace orbelin
