#include <gtest/gtest.h>

#include <string>

#include "os/Utf.h"

namespace orbelin {
namespace {

TEST(Utf8Validity, AcceptsWellFormedAndRejectsEveryIllFormedShape) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain ASCII text that is longer than eight bytes", true},
      {"caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x93\xB0", true},
      {"\xEF\xBB\xBF", true},         // a byte-order mark is a character like any other
      {"\xF4\x8F\xBF\xBF", true},     // U+10FFFF
      {"\x80", false},                // lone continuation byte
      {"\xC3", false},                // truncated two-byte form
      {"abcdefgh\xE6\x97", false},    // truncated after the ASCII fast path
      {"\xC0\xAF", false},            // overlong "/"
      {"\xE0\x80\xAF", false},        // overlong three-byte form
      {"\xED\xA0\x80", false},        // encoded surrogate U+D800
      {"\xF4\x90\x80\x80", false},    // past U+10FFFF
      {"\xFF\xFE{\x00}\x00", false},  // UTF-16 with its byte-order mark
      {"\xC3\xA9\xC3", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << ::testing::PrintToString(c.bytes);
  }
}

TEST(Utf16Conversion, RoundTripsAndReplacesUnpairedSurrogates) {
  const std::string text =
      "K\xC3\xBC"
      "che \xE6\x97\xA5 \xF0\x9F\x93\xB0";
  const std::u16string wide = Utf8ToUtf16(text);
  EXPECT_EQ(wide, u"K\u00FCche \u65E5 \U0001F4F0");
  EXPECT_EQ(Utf16ToUtf8(wide), text);
  EXPECT_EQ(Utf16Length(text), wide.size());

  EXPECT_EQ(Utf16ToUtf8(std::u16string{u'a', char16_t{0xD800}, u'b'}),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(Utf16ToUtf8(std::u16string{char16_t{0xDC00}}), "\xEF\xBF\xBD");
  EXPECT_EQ(Utf8ToUtf16("a\xFF"
                        "b"),
            u"a\uFFFDb");
}

}  // namespace
}  // namespace orbelin
