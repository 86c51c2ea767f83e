// The JSON reader: what it accepts, what it keeps, and how handles behave, with each scan kernel
// this processor runs.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ReferenceJson.h"
#include "core/Os.h"
#include "json/JSONValue.h"
#include "json/Number.h"
#include "json/ReadWithKernel.h"
#include "json/scan/Kernels.h"
#include "support/Kernels.h"
#include "support/SameAsReference.h"
#include "support/StringContent.h"

namespace orbelin {
namespace {

using namespace std::string_view_literals;

// Each test runs once with each kernel: what the reader gives must not depend on which kernel
// describes the blocks.
class KernelTest : public testing::TestWithParam<scan::Kernel> {
 protected:
  static JsonDocument Parse(std::string_view text, std::size_t start = 0) {
    return ParseWithKernel(std::string(text), start, GetParam());
  }
  static bool IsValidJSON(std::string_view text) { return IsValidJsonWithKernel(text, GetParam()); }
  static std::optional<JsonDocument> ParseUtf8(std::string text) {
    return ParseUtf8WithKernel(std::make_unique<StringContent>(std::move(text)), 0, GetParam());
  }
};

auto EveryKernel() { return testing::ValuesIn(scan::AvailableKernels()); }

// Writes a value back as compact JSON. Strings are written as they are, so documents checked with
// it hold no escapes.
void Write(JSONValue value, std::string& out) {
  switch (value.Kind()) {
    case JsonKind::Object: {
      out += '{';
      bool first = true;
      for (const JSONValue::Member member : value.Members()) {
        if (!first) out += ',';
        first = false;
        out += '"';
        out += member.Name();
        out += "\":";
        Write(member.Value(), out);
      }
      out += '}';
      break;
    }
    case JsonKind::Array: {
      out += '[';
      bool first = true;
      for (const JSONValue element : value.Elements()) {
        if (!first) out += ',';
        first = false;
        Write(element, out);
      }
      out += ']';
      break;
    }
    case JsonKind::String:
      out += '"';
      out += value.Text();
      out += '"';
      break;
    default:
      out += value.Text();
      break;
  }
}

std::string Rewrite(const JsonDocument& document) {
  std::string out;
  if (document.Root()) Write(document.Root(), out);
  return out;
}

// The only element of a one-element array, or none.
JSONValue Single(const JsonDocument& document) {
  const JSONValue root = document.Root();
  if (!root.IsArray() || root.Count() != 1) return {};
  return *root.Elements().begin();
}

// The deepest nesting that must parse, written out rather than taken from the reader: a test that
// builds its inputs from the reader's own constant would follow any change of it.
constexpr std::size_t kDepthLimit = 512;

std::string Nested(std::size_t depth, std::string_view open, std::string_view inner,
                   std::string_view close) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += open;
  text += inner;
  for (std::size_t i = 0; i < depth; ++i) text += close;
  return text;
}

// depth levels of containers; kinds gives each level's kind ('a' array, 'o' object), repeating.
// The innermost container holds inner when it is an array and nothing when it is an object.
std::string Levels(std::size_t depth, std::string_view kinds, std::string_view inner) {
  std::string open, close;
  for (std::size_t level = 0; level < depth; ++level) {
    const bool innermost = level + 1 == depth;
    if (kinds[level % kinds.size()] == 'o') {
      open += innermost ? "{" : R"({"k":)";
      close.insert(0, "}");
    } else {
      open += '[';
      if (innermost) open += inner;
      close.insert(0, "]");
    }
  }
  return open + close;
}

// ---------------------------------------------------------------------------------------------
// Structure

class JsonReaderStructure : public KernelTest {};
INSTANTIATE_TEST_SUITE_P(Kernels, JsonReaderStructure, EveryKernel(), scan::KernelName);

TEST_P(JsonReaderStructure, KeepsEveryValueInOrderAndSkipsNestedSiblings) {
  // Compact documents come back unchanged only if order, counts and sibling links are right.
  const std::string_view cases[] = {
      "{}",
      "[]",
      "[[]]",
      "[{}]",
      R"({"a":{}})",
      "[1,2,3]",
      R"([[1,[2,3]],{"a":[4],"b":{}},5,[],{},"s"])",
      R"({"a":[[[]]],"b":[{"c":{"d":[1,{"e":null}]}}],"f":true})",
      R"([true,false,null,"",-0,0.5,"x y"])",
      R"({"":"","a b":"c d"})",
  };
  for (const std::string_view text : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Rewrite(Parse(text)), text);
  }
}

// Tokens are gathered a block of 64 bytes at a time: blocks holding every number of them, from
// none to 64, must all give every token. The elements "0" and the commas between them alternate
// across the blocks, with blanks filling each block up.
TEST_P(JsonReaderStructure, BlocksHoldingAnyNumberOfTokens) {
  std::string text = "[" + std::string(63, ' ');
  std::size_t zeros = 0;
  bool zero_next = true;
  for (int round = 0; round < 2; ++round) {
    for (int k = 0; k <= 64; ++k) {
      const int tokens = round == 0 ? k : 64 - k;
      for (int i = 0; i < tokens; ++i) {
        text += zero_next ? '0' : ',';
        zeros += zero_next ? 1 : 0;
        zero_next = !zero_next;
      }
      text.append(static_cast<std::size_t>(64 - tokens), ' ');
    }
  }
  if (zero_next) {
    text += '0';
    ++zeros;
  }
  text += ']';
  const JsonDocument document = Parse(text);
  ASSERT_TRUE(document.Root().IsArray());
  EXPECT_EQ(document.Root().Count(), zeros);
  std::size_t zero_texts = 0;
  for (const JSONValue element : document.Root().Elements()) zero_texts += element.Text() == "0";
  EXPECT_EQ(zero_texts, zeros);
}

TEST_P(JsonReaderStructure, CountsAndKinds) {
  const JsonDocument document = Parse(R"({"o":{"a":1,"b":[]},"a":[1,[2,3],{}],"s":"x"})");
  const JSONValue root = document.Root();
  ASSERT_TRUE(root.IsObject());
  EXPECT_EQ(root.Count(), 3u);
  EXPECT_EQ(root.Text(), "");

  std::vector<std::pair<std::string_view, JsonKind>> seen;
  for (const JSONValue::Member member : root.Members()) {
    seen.emplace_back(member.Name(), member.Value().Kind());
  }
  const std::vector<std::pair<std::string_view, JsonKind>> expected = {
      {"o", JsonKind::Object}, {"a", JsonKind::Array}, {"s", JsonKind::String}};
  EXPECT_EQ(seen, expected);

  const JSONValue array = (*++root.Members().begin()).Value();
  EXPECT_EQ(array.Count(), 3u);
  EXPECT_EQ(array.Text(), "");
  std::vector<std::size_t> counts;
  for (const JSONValue element : array.Elements()) counts.push_back(element.Count());
  EXPECT_EQ(counts, (std::vector<std::size_t>{0, 2, 0}));
}

TEST_P(JsonReaderStructure, ScalarsHaveNoMembersOrElements) {
  const JsonDocument document = Parse(R"([1,"s",true,{},[]])");
  for (const JSONValue element : document.Root().Elements()) {
    EXPECT_EQ(element.Count(), 0u);
    EXPECT_TRUE(element.Members().begin() == element.Members().end());
    EXPECT_TRUE(element.Elements().begin() == element.Elements().end());
  }
  // An array has no members and an object no elements.
  const JsonDocument object = Parse(R"({"a":1})");
  EXPECT_TRUE(object.Root().Elements().begin() == object.Root().Elements().end());
  EXPECT_TRUE(document.Root().Members().begin() == document.Root().Members().end());
}

// A name is read back from just before its value: across blanks around the colon, past escaped
// quotes and backslashes, whatever kind of value follows.
TEST_P(JsonReaderStructure, NamesAreFoundBeforeTheirValues) {
  const JsonDocument document = Parse(
      "{ \"a\" :1,\"\\\\\"\t:\n[],\"q\\\"\\\\\\\"\"  :  {} ,\"\" :\"\",\"\\\\\\\\\":-0.5 ,"
      "\"x\\u0022\":true\r\n}");
  const JSONValue root = document.Root();
  ASSERT_TRUE(root.IsObject());
  std::vector<std::pair<std::string_view, std::string_view>> seen;
  for (const JSONValue::Member member : root.Members()) {
    seen.emplace_back(member.Name(), member.Value().Text());
  }
  const std::vector<std::pair<std::string_view, std::string_view>> expected = {
      {"a", "1"}, {"\\", ""}, {"q\"\\\"", ""}, {"", ""}, {"\\\\", "-0.5"}, {"x\"", "true"}};
  EXPECT_EQ(seen, expected);
}

TEST_P(JsonReaderStructure, DuplicateNamesAreAllKeptInOrder) {
  const JsonDocument document = Parse(R"({"a":1,"b":2,"a":3,"a":{"x":[]},"b":"4"})");
  const JSONValue root = document.Root();
  ASSERT_TRUE(root.IsObject());
  EXPECT_EQ(root.Count(), 5u);
  std::vector<std::pair<std::string_view, std::string_view>> seen;
  for (const JSONValue::Member member : root.Members()) {
    seen.emplace_back(member.Name(), member.Value().Text());
  }
  const std::vector<std::pair<std::string_view, std::string_view>> expected = {
      {"a", "1"}, {"b", "2"}, {"a", "3"}, {"a", ""}, {"b", "4"}};
  EXPECT_EQ(seen, expected);
}

TEST_P(JsonReaderStructure, ManyElements) {
  std::string text = "[";
  constexpr std::size_t kCount = 100000;
  for (std::size_t i = 0; i < kCount; ++i) {
    if (i) text += ',';
    text += std::to_string(i);
  }
  text += ']';
  const JsonDocument document = Parse(text);
  ASSERT_TRUE(document.Root().IsArray());
  EXPECT_EQ(document.Root().Count(), kCount);
  std::size_t i = 0;
  bool all_match = true;
  for (const JSONValue element : document.Root().Elements()) {
    all_match = all_match && element.Text() == std::to_string(i);
    ++i;
  }
  EXPECT_EQ(i, kCount);
  EXPECT_TRUE(all_match);
}

// ---------------------------------------------------------------------------------------------
// What makes a document

class JsonReaderDocument : public KernelTest {};
INSTANTIATE_TEST_SUITE_P(Kernels, JsonReaderDocument, EveryKernel(), scan::KernelName);

TEST_P(JsonReaderDocument, RootIsNoneForEmptyBlankOrBrokenText) {
  const std::string_view cases[] = {
      ""sv,
      " "sv,
      " \t\r\n"sv,
      "["sv,
      "]"sv,
      "{"sv,
      "}"sv,
      "[}"sv,
      "{]"sv,
      // Trailing and missing separators.
      "[1,]"sv,
      "[,1]"sv,
      "[1,,2]"sv,
      "[1 2]"sv,
      R"({"a":1,})"sv,
      "{,}"sv,
      R"({"a":1 "b":2})"sv,
      // Member syntax.
      R"({"a"})"sv,
      R"({"a" 1})"sv,
      R"({"a":})"sv,
      "{1:1}"sv,
      "{a:1}"sv,
      "{'a':1}"sv,
      R"({"a":1:2})"sv,
      R"(["a":1])"sv,
      R"({"a"::1})"sv,
      R"({"a":1,"b"})"sv,
      // After a comma as before the first member, a name is a string.
      R"({"a":1,2:3})"sv,
      R"({"a":1,true:3})"sv,
      R"({"a":1,b:3})"sv,
      // Anything after the root but blanks.
      "[1] [2]"sv,
      "{}{}"sv,
      "[1]x"sv,
      "[1],"sv,
      "[1]]"sv,
      "{}}"sv,
      // Blanks are only space, tab, CR and LF.
      "[1]\f"sv,
      "[1]\v"sv,
      "\f[1]"sv,
      "[\v1]"sv,
      "[1]\0"sv,
      "\0[1]"sv,
      "[\0 1]"sv,
      "[1]\xC2\xA0"sv,
      "[1,\xE2\x80\xA8 2]"sv,
      // Comments and other extensions.
      "[1]//c"sv,
      "[1]/*c*/"sv,
      "/*c*/[1]"sv,
      "[1,/*c*/2]"sv,
      "['a']"sv,
      "[undefined]"sv,
      "[1]#"sv,
  };
  for (const std::string_view text : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(text)));
    EXPECT_TRUE(Parse(text).Root().IsNone());
    EXPECT_FALSE(IsValidJSON(text));
  }
}

TEST_P(JsonReaderDocument, BlanksAroundTheRootAreAllowed) {
  const std::string_view cases[] = {"[1]\n", " \t\r\n[1] \t\r\n", "{}\r\n", "[ 1 , 2 ]",
                                    "{ \"a\" \t:\n1\r}"};
  for (const std::string_view text : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(text)));
    EXPECT_FALSE(Parse(text).Root().IsNone());
  }
}

TEST_P(JsonReaderDocument, TopLevelScalarIsValidSyntaxButNoDocument) {
  const std::string_view cases[] = {"1",     "-0.5e3", R"("x")", R"("")",       "true",
                                    "false", "null",   " 1 ",    "\n\"a\\n\"\n"};
  for (const std::string_view text : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(text)));
    EXPECT_TRUE(IsValidJSON(text));
    EXPECT_TRUE(Parse(text).Root().IsNone());
  }
}

TEST_P(JsonReaderDocument, StartSkipsALeadingPart) {
  const std::string text = "\xEF\xBB\xBF{\"a\":[1]}";
  EXPECT_TRUE(Parse(text).Root().IsNone());  // the mark is not a blank

  const JsonDocument document = Parse(text, 3);
  EXPECT_EQ(Rewrite(document), R"({"a":[1]})");

  EXPECT_EQ(Rewrite(Parse("xx [\"yy\",2]", 2)), R"(["yy",2])");
  EXPECT_TRUE(Parse(text, text.size()).Root().IsNone());
  EXPECT_TRUE(Parse(text, text.size() + 1).Root().IsNone());
  EXPECT_TRUE(Parse(text, std::string::npos).Root().IsNone());
}

TEST_P(JsonReaderDocument, ByteOrderMarkInsideIsNotABlank) {
  // The loader drops one mark at the start; one anywhere else is not JSON, except in a string.
  const std::string_view rejected[] = {"\xEF\xBB\xBF[1]",    "[\xEF\xBB\xBF 1]",
                                       "[1,\xEF\xBB\xBF 2]", "{\"a\":\xEF\xBB\xBF 1}",
                                       "[1]\xEF\xBB\xBF",    "\xEF\xBB\xBF\xEF\xBB\xBF[1]"};
  for (const std::string_view text : rejected) {
    SCOPED_TRACE(testing::PrintToString(std::string(text)));
    EXPECT_TRUE(Parse(text).Root().IsNone());
  }
  const JsonDocument document = Parse("{\"\xEF\xBB\xBF\":\"\xEF\xBB\xBFx\"}");
  ASSERT_TRUE(document.Root().IsObject());
  const JSONValue::Member member = *document.Root().Members().begin();
  EXPECT_EQ(member.Name(), "\xEF\xBB\xBF");
  EXPECT_EQ(member.Value().Text(), "\xEF\xBB\xBFx");
}

// ---------------------------------------------------------------------------------------------
// Depth

class JsonReaderDepth : public KernelTest {};
INSTANTIATE_TEST_SUITE_P(Kernels, JsonReaderDepth, EveryKernel(), scan::KernelName);

TEST_P(JsonReaderDepth, FiveHundredTwelveLevelsParseAndOneMoreDoesNot) {
  struct Shape {
    std::string_view kinds;  // 'a' array, 'o' object, per level, repeating
    std::string_view inner;  // inside the innermost array
  };
  const Shape shapes[] = {{"a", ""}, {"a", "1"}, {"a", R"("s",2)"},
                          {"o", ""}, {"ao", ""}, {"oa", "null"}};
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(std::string(shape.kinds) + " " + std::string(shape.inner));
    const std::string at_limit = Levels(kDepthLimit, shape.kinds, shape.inner);
    EXPECT_TRUE(IsValidJSON(at_limit));
    EXPECT_EQ(Rewrite(Parse(at_limit)), at_limit);

    const std::string deeper = Levels(kDepthLimit + 1, shape.kinds, shape.inner);
    EXPECT_FALSE(IsValidJSON(deeper));
    EXPECT_TRUE(Parse(deeper).Root().IsNone());
  }
  EXPECT_EQ(Levels(2, "a", "1"), "[[1]]");
  EXPECT_EQ(Levels(3, "oa", ""), R"({"k":[{}]})");
}

TEST_P(JsonReaderDepth, DepthIsCountedPerPathNotPerDocument) {
  // Two siblings each 511 levels deep inside one array: 512 at most, however many there are.
  const std::string branch = Nested(kDepthLimit - 1, "[", "", "]");
  const std::string text = "[" + branch + "," + branch + "," + branch + "]";
  const JsonDocument document = Parse(text);
  ASSERT_TRUE(document.Root().IsArray());
  EXPECT_EQ(document.Root().Count(), 3u);
}

TEST_P(JsonReaderDepth, HugeNestingIsRejectedWithoutCrashing) {
  constexpr std::size_t kDeep = 100000;
  const std::string cases[] = {
      std::string(kDeep, '['),
      Nested(kDeep, "[", "", "]"),
      Nested(kDeep, R"({"a":)", "1", "}"),
      Nested(kDeep, "[{\"\":", "", ""),
  };
  for (const std::string& text : cases) {
    EXPECT_TRUE(Parse(text).Root().IsNone());
    EXPECT_FALSE(IsValidJSON(text));
  }
}

// ---------------------------------------------------------------------------------------------
// Strings

class JsonReaderStrings : public KernelTest {};
INSTANTIATE_TEST_SUITE_P(Kernels, JsonReaderStrings, EveryKernel(), scan::KernelName);

TEST_P(JsonReaderStrings, EscapesDecode) {
  struct Case {
    std::string_view escaped;  // between the quotes
    std::string_view decoded;
  };
  const Case cases[] = {
      {R"(plain)", "plain"},
      {R"(\")", "\""},
      {R"(\\)", "\\"},
      {R"(\/)", "/"},
      {R"(\b\f\n\r\t)", "\b\f\n\r\t"},
      {R"(a\nb\tc)", "a\nb\tc"},
      {R"(\u0041)", "A"},
      {R"(\u00e9\u00E9)", "\xC3\xA9\xC3\xA9"},
      {R"(\u07FF)", "\xDF\xBF"},
      {R"(\u0800)", "\xE0\xA0\x80"},
      {R"(\u20AC)", "\xE2\x82\xAC"},
      {R"(\uFFFF)", "\xEF\xBF\xBF"},
      {R"(\uFEFF)", "\xEF\xBB\xBF"},
      {R"(\u0000)", "\0"sv},
      {R"(a\u0000b)", "a\0b"sv},
      {R"(\u001F)", "\x1F"},
      // Surrogate pairs make one code point.
      {R"(\uD834\uDD1E)", "\xF0\x9D\x84\x9E"},
      {R"(\ud83d\ude00)", "\xF0\x9F\x98\x80"},
      {R"(\uD800\uDC00)", "\xF0\x90\x80\x80"},
      {R"(\uDBFF\uDFFF)", "\xF4\x8F\xBF\xBF"},
      // A lone surrogate is U+FFFD, and what follows it is read as usual.
      {R"(\uD800)", "\xEF\xBF\xBD"},
      {R"(\uDBFFx)",
       "\xEF\xBF\xBD"
       "x"},
      {R"(\uDC00)", "\xEF\xBF\xBD"},
      // A low surrogate first is never joined to what follows, a low surrogate or a pair.
      {R"(\uDC00\uDC00)", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {R"(\uDFFF\uDFFFx)",
       "\xEF\xBF\xBD\xEF\xBF\xBD"
       "x"},
      {R"(\uDE00\uD83D\uDE00)", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      {R"(\uDFFF\uD800)", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {R"(\uDC00\uD800)", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {R"(\uD800\uD800\uDC00)", "\xEF\xBF\xBD\xF0\x90\x80\x80"},
      {R"(\uD800\u0041)",
       "\xEF\xBF\xBD"
       "A"},
      {R"(\uD800\n)", "\xEF\xBF\xBD\n"},
      {R"(\uD800\\uDC00)", "\xEF\xBF\xBD\\uDC00"},
      {R"(\uD800u\uDC00)", "\xEF\xBF\xBDu\xEF\xBF\xBD"},
      {R"(\uD800\uE000)", "\xEF\xBF\xBD\xEE\x80\x80"},
      // Raw bytes pass through: the caller has checked the encoding.
      {"\xC3\xA9\xF0\x9F\x98\x80\x7F", "\xC3\xA9\xF0\x9F\x98\x80\x7F"},
      {"\xFF\xFE", "\xFF\xFE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.escaped)));
    const std::string value = R"(["x", ")" + std::string(c.escaped) + R"(", "after"])";
    const JsonDocument as_value = Parse(value);
    ASSERT_TRUE(as_value.Root().IsArray());
    std::vector<std::string_view> texts;
    for (const JSONValue element : as_value.Root().Elements()) texts.push_back(element.Text());
    EXPECT_EQ(texts, (std::vector<std::string_view>{"x", c.decoded, "after"}));

    const std::string name = R"({")" + std::string(c.escaped) + R"(":"v\n","b":1})";
    const JsonDocument as_name = Parse(name);
    ASSERT_TRUE(as_name.Root().IsObject());
    const JSONValue::Member member = *as_name.Root().Members().begin();
    EXPECT_EQ(member.Name(), c.decoded);
    EXPECT_EQ(member.Value().Text(), "v\n");
  }
}

TEST_P(JsonReaderStrings, InvalidStringsAreRejected) {
  const std::string_view cases[] = {
      // Unknown escapes.
      R"(["\x41"])"sv,
      R"(["\U0041"])"sv,
      R"(["\a"])"sv,
      R"(["\0"])"sv,
      R"(["\'"])"sv,
      R"(["\ "])"sv,
      "[\"\\\xC3\xA9\"]"sv,
      // Short or bad \u.
      R"(["\u"])"sv,
      R"(["\u1"])"sv,
      R"(["\u12"])"sv,
      R"(["\u123"])"sv,
      R"(["\u12G4"])"sv,
      R"(["\u-123"])"sv,
      R"(["\uD800\u12"])"sv,
      R"(["\uD800\uZZZZ"])"sv,
      R"(["\uD834\uDD1"])"sv,
      // Raw control characters.
      "[\"a\tb\"]"sv,
      "[\"a\nb\"]"sv,
      "[\"\r\"]"sv,
      "[\"\0\"]"sv,
      "[\"\x1F\"]"sv,
      "[\"\x01\"]"sv,
      // Unterminated.
      R"([")"sv,
      R"(["abc)"sv,
      R"(["abc\)"sv,
      R"(["abc\")"sv,
      R"(["\u00)"sv,
      R"(["\uD800\)"sv,
      R"(["\uD800\u)"sv,
      R"({"a)"sv,
      R"({"a\)"sv,
      // Other quotes.
      "['a']"sv,
      "[\xE2\x80\x9C"
      "a\xE2\x80\x9D]"sv,
  };
  for (const std::string_view text : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(text)));
    EXPECT_TRUE(Parse(text).Root().IsNone());
    EXPECT_FALSE(IsValidJSON(text));
  }
}

TEST_P(JsonReaderStrings, EveryPositionInALongString) {
  // Strings are scanned several bytes at a time: put each kind of byte at every offset across a
  // few words, with more text after it, and check the reader still sees it.
  constexpr std::size_t kLength = 40;
  for (std::size_t at = 0; at < 26; ++at) {
    SCOPED_TRACE(at);
    const std::string head(at, 'a');
    const std::string tail(kLength - at, 'z');

    // Ends there.
    EXPECT_EQ(Single(Parse("[\"" + head + "\"]")).Text(), head);

    // An escape there, another later, and text after both that is copied down.
    const std::string escaped = head + "\\\"" + tail + "\\u00e9" + tail + "\\n";
    const std::string decoded = head + "\"" + tail + "\xC3\xA9" + tail + "\n";
    EXPECT_EQ(Single(Parse("[\"" + escaped + "\"]")).Text(), decoded);

    // After an escape, the in-place copy must also stop at the closing quote and at a raw
    // control character.
    EXPECT_EQ(Single(Parse("[\"\\t" + head + "\"]")).Text(), "\t" + head);
    EXPECT_TRUE(Parse("[\"\\t" + head + "\x01" + tail + "\"]").Root().IsNone());

    // Raw control characters are rejected wherever they are; DEL and high bytes are not.
    for (const char control : {'\x00', '\x01', '\x1F', '\n'}) {
      EXPECT_TRUE(Parse("[\"" + head + control + tail + "\"]").Root().IsNone());
    }
    for (const char allowed : {'\x7F', '\x80', '\xFF', ' ', '!', '#', '[', ']'}) {
      EXPECT_EQ(Single(Parse("[\"" + head + allowed + tail + "\"]")).Text(), head + allowed + tail);
    }

    // Unterminated at any length.
    EXPECT_TRUE(Parse("[\"" + head).Root().IsNone());
    EXPECT_TRUE(Parse("[\"\\n" + head).Root().IsNone());
  }
}

TEST_P(JsonReaderStrings, DecodedTextsStayValidWhileOthersAreRead) {
  const JsonDocument document =
      Parse(R"({"k\n":"v\t\u0041","x":"plain","n":-1.5,"k\"2":["\\",true,"\u00e9\u00e9"]})");
  std::vector<std::string_view> texts;
  for (const JSONValue::Member member : document.Root().Members()) {
    texts.push_back(member.Name());
    if (member.Value().IsArray()) {
      for (const JSONValue element : member.Value().Elements()) texts.push_back(element.Text());
    } else {
      texts.push_back(member.Value().Text());
    }
  }
  EXPECT_EQ(texts, (std::vector<std::string_view>{"k\n", "v\tA", "x", "plain", "n", "-1.5", "k\"2",
                                                  "\\", "true", "\xC3\xA9\xC3\xA9"}));
}

// A copied text is the text, written over whatever the string held, whether or not the escapes
// of the string were decoded before.
TEST_P(JsonReaderStrings, CopiedTextIsTheText) {
  const JsonDocument document =
      Parse(R"(["plain","a\tb\u00e9","c\"d",-1.5e3,true,null,{"k":"v"},[],"a\tb\u00e9"])");
  std::vector<std::string> before;
  std::vector<std::string> after;
  for (const JSONValue element : document.Root().Elements()) {
    std::string copied = "left over";
    element.CopyText(copied);  // before Text() decodes the string
    before.push_back(copied);
    EXPECT_EQ(copied, element.Text());
    element.CopyText(copied);
    after.push_back(copied);
  }
  const std::vector<std::string> texts = {
      "plain", "a\tb\xC3\xA9", "c\"d", "-1.5e3", "true", "null", "", "", "a\tb\xC3\xA9"};
  EXPECT_EQ(before, texts);
  EXPECT_EQ(after, texts);
  std::string none = "left over";
  JSONValue().CopyText(none);
  EXPECT_EQ(none, "");
}

// ---------------------------------------------------------------------------------------------
// Numbers and literals

class JsonReaderNumbers : public KernelTest {};
INSTANTIATE_TEST_SUITE_P(Kernels, JsonReaderNumbers, EveryKernel(), scan::KernelName);

TEST_P(JsonReaderNumbers, KeptExactlyAsWritten) {
  const std::string_view cases[] = {
      "0",         "-0",
      "-0.50E+07", "1e5",
      "1E-5",      "123.456e+789",
      "-123",      "0.0",
      "0e0",       "-0.0e-0",
      "10",        "1e01",
      "0.000",     "123456789012345678901234567890123456789",
      "1E400",     "-1e-400",
  };
  for (const std::string_view number : cases) {
    SCOPED_TRACE(number);
    for (const std::string& text :
         {"[" + std::string(number) + "]", "[ " + std::string(number) + " ]",
          "[" + std::string(number) + ",0]", "{\"n\":" + std::string(number) + "}",
          // with room after it, where a short number is read whole at once
          "[" + std::string(number) + std::string(40, ' ') + "]"}) {
      const JsonDocument document = Parse(text);
      ASSERT_FALSE(document.Root().IsNone()) << text;
      const JSONValue value = document.Root().IsArray()
                                  ? *document.Root().Elements().begin()
                                  : (*document.Root().Members().begin()).Value();
      EXPECT_EQ(value.Kind(), JsonKind::Number);
      EXPECT_EQ(value.Text(), number);
    }
    EXPECT_TRUE(IsValidJSON(number));
  }
  // 16 bytes, all of them a number's: too long to be read at once, in a text that ends there.
  EXPECT_TRUE(IsValidJSON("1234567890123456"));
  EXPECT_TRUE(IsValidJSON("-1.23456789012e1"));
}

// A number may run on from one block, and from one turn, into the next, and past the margin the
// window holds after a turn (in the build that reads through a window of a few bytes, past many
// of its edges): it is read whole all the same. Numbers of several lengths start at every place
// of the first turn's last block (the first turn is 8192 bytes) and just after it, each also with
// a byte after it that makes it wrong.
TEST_P(JsonReaderNumbers, ReadWholeAcrossTheEdgeOfTheWindow) {
  const std::string numbers[] = {
      "7",
      "-1234567890.1234567890e+123",
      "0." + std::string(300, '5') + "E-7",
  };
  for (const std::string& number : numbers) {
    SCOPED_TRACE(number.size());
    for (std::size_t at = 8192 - 72; at < 8192 + 8; ++at) {
      SCOPED_TRACE(at);
      const std::string text = "[" + std::string(at - 1, ' ') + number;
      EXPECT_EQ(Single(Parse(text + "]")).Text(), number);
      EXPECT_TRUE(Parse(text + "x]").Root().IsNone());
      EXPECT_TRUE(Parse(text + ".]").Root().IsNone());
    }
  }
}

TEST_P(JsonReaderNumbers, OutsideTheGrammarIsRejected) {
  const std::string_view cases[] = {
      "-",
      "-e5",
      "-E5",
      "--1",
      "01",
      "-01",
      "00",
      "+1",
      ".5",
      "-.5",
      "1.",
      "1.e5",
      "1e",
      "1e+",
      "1E-",
      "1e+-1",
      "1.5.",
      "2e3.4",
      "0x10",
      "0X1",
      "NaN",
      "-NaN",
      "Infinity",
      "-Infinity",
      "1_000",
      "- 1",
      "1 2",
      "1e5e5",
      "0.",
      "0e",
      "\xEF\xBC\x91",  // a full-width digit
      // A number ends before a byte from 0x80 up, which no scalar ends before, however long the
      // number: here in the eight digits read at once, in a whole part, a fraction or an exponent,
      // and after a number that only a byte at a time reads whole.
      "7\xDD\x80",
      "12\xA0",
      "1234567\xB5",
      "0.1234567\xB0",
      "1e+1234567\xB9",
      "12345678901234567\xB0",
      "-1234567890123456.5\xAC",
  };
  for (const std::string_view number : cases) {
    SCOPED_TRACE(number);
    EXPECT_FALSE(IsValidJSON(number));
    EXPECT_TRUE(Parse("[" + std::string(number) + "]").Root().IsNone());
    EXPECT_TRUE(Parse("{\"n\":" + std::string(number) + "}").Root().IsNone());
    EXPECT_TRUE(Parse("[" + std::string(number) + std::string(40, ' ') + "]").Root().IsNone());
  }
}

// The bytes a number may hold.
constexpr std::string_view kNumberBytes = "0123456789.eE+-";

// A number in a text of its own, or followed by such bytes that the grammar of numbers may take
// them for more of it, or by one that may not follow a scalar.
std::string NumberLikeText(std::mt19937& random) {
  const auto pick = [&random](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  const auto digits = [&](std::size_t most) {
    std::string out(pick(most + 1), '0');
    for (char& c : out) c = static_cast<char>('0' + pick(10));
    return out;
  };
  std::string text = std::string(pick(3) == 0 ? "-" : "") + (pick(4) == 0 ? "0" : digits(20));
  if (pick(3) == 0) text += "." + digits(12);
  if (pick(3) == 0)
    text += std::string(1, "eE"[pick(2)]) + std::string(pick(3), "+-"[pick(2)]) + digits(4);
  // Now and then a byte of a number's put in, taken out or changed, anywhere.
  for (std::size_t n = pick(3); n != 0 && !text.empty(); --n) {
    const std::size_t at = pick(text.size());
    switch (pick(3)) {
      case 0:
        text.insert(at, 1, kNumberBytes[pick(kNumberBytes.size())]);
        break;
      case 1:
        text.erase(at, 1);
        break;
      default:
        text[at] = kNumberBytes[pick(kNumberBytes.size())];
    }
  }
  constexpr std::string_view kAfter = " \t\n\r,:]}[{\"x/\x7F\x80\xC3\x01";
  text += kAfter[pick(kAfter.size())];
  return text;
}

// A short number is read at once from masks of its bytes; it must be read as the grammar read a
// byte at a time reads it, whatever follows it. Numbers too long to be read at once come up too.
TEST(JsonReaderShortNumbers, ReadAsTheGrammarAByteAtATimeReadsThem) {
  if (!kHasShortNumbers) GTEST_SKIP() << "this processor reads every number a byte at a time";
  std::mt19937 random(20261216);
  std::size_t holds = 0;
  std::size_t fails = 0;
  std::size_t too_long = 0;
  for (int n = 0; n < 20000; ++n) {
    const std::string number = NumberLikeText(random);
    SCOPED_TRACE(number);
    std::string bytes = number + std::string(kShortNumberReach, 'x');
    const auto* const p = reinterpret_cast<const unsigned char*>(bytes.data());
    bool fits = false;
    const bool short_holds = ShortNumberHolds(p, fits);
    bool ran_out = false;
    const unsigned char* const end = NumberEnd(p, p + bytes.size(), ran_out);
    const bool holds_byte_at_a_time = end != nullptr && EndsScalar(*end);
    ASSERT_FALSE(ran_out);
    // It fits where a byte that no number holds comes within the bytes it is read from.
    const std::size_t run = number.find_first_not_of(kNumberBytes);
    ASSERT_EQ(fits, run < kShortNumberReach);
    if (!fits) {
      ++too_long;
      continue;
    }
    ASSERT_EQ(short_holds, holds_byte_at_a_time);
    ++(short_holds ? holds : fails);
  }
  EXPECT_GT(holds, 2000U);
  EXPECT_GT(fails, 2000U);
  EXPECT_GT(too_long, 20U);
}

class JsonReaderLiterals : public KernelTest {};
INSTANTIATE_TEST_SUITE_P(Kernels, JsonReaderLiterals, EveryKernel(), scan::KernelName);

TEST_P(JsonReaderLiterals, TextIsTheLiteral) {
  const JsonDocument document = Parse("[true,false,null]");
  std::vector<std::pair<JsonKind, std::string_view>> seen;
  for (const JSONValue element : document.Root().Elements()) {
    seen.emplace_back(element.Kind(), element.Text());
  }
  const std::vector<std::pair<JsonKind, std::string_view>> expected = {
      {JsonKind::True, "true"}, {JsonKind::False, "false"}, {JsonKind::Null, "null"}};
  EXPECT_EQ(seen, expected);
}

TEST_P(JsonReaderLiterals, MisspelledOrCutShortIsRejected) {
  const std::string_view cases[] = {"[t]",   "[tru]",   "[True]", "[TRUE]", "[truex]",
                                    "[nul]", "[nulll]", "[Null]", "[fals]", "[falsey]",
                                    "[f]",   "[n",      "[tr",    "[true"};
  for (const std::string_view text : cases) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(Parse(text).Root().IsNone());
  }
}

// ---------------------------------------------------------------------------------------------
// Handles

class JsonReaderHandles : public KernelTest {};
INSTANTIATE_TEST_SUITE_P(Kernels, JsonReaderHandles, EveryKernel(), scan::KernelName);

TEST_P(JsonReaderHandles, SurviveMovingTheDocument) {
  JsonDocument original = Parse(R"({"name":"a\tb","list":[1,"two",{"x":null}]})");
  const JSONValue root = original.Root();
  const JSONValue name = (*root.Members().begin()).Value();
  const JSONValue list = (*++root.Members().begin()).Value();

  JsonDocument moved = std::move(original);
  std::vector<JsonDocument> documents;
  documents.push_back(std::move(moved));
  for (int i = 0; i < 20; ++i) documents.push_back(Parse("[]"));  // the vector reallocates
  JsonDocument assigned;
  assigned = std::move(documents.front());

  EXPECT_EQ(assigned.Root().Count(), 2u);
  EXPECT_EQ(name.Text(), "a\tb");
  std::vector<std::string_view> texts;
  for (const JSONValue element : list.Elements()) texts.push_back(element.Text());
  EXPECT_EQ(texts, (std::vector<std::string_view>{"1", "two", ""}));
  EXPECT_EQ(root.Count(), 2u);
}

TEST_P(JsonReaderHandles, NoneHandles) {
  const JSONValue none;
  EXPECT_TRUE(none.IsNone());
  EXPECT_FALSE(static_cast<bool>(none));
  EXPECT_FALSE(none.IsObject());
  EXPECT_FALSE(none.IsArray());
  EXPECT_TRUE(JsonDocument().Root().IsNone());
  EXPECT_FALSE(Parse("[]").Root().IsNone());
}

// ---------------------------------------------------------------------------------------------
// UTF-8

class JsonReaderUtf8 : public KernelTest {};
INSTANTIATE_TEST_SUITE_P(Kernels, JsonReaderUtf8, EveryKernel(), scan::KernelName);

// ["aaa<bytes>aaa"] of total bytes, with bytes from offset at on.
std::string StringHolding(std::string_view bytes, std::size_t at, std::size_t total) {
  std::string text = "[\"" + std::string(at - 2, 'a');
  text += bytes;
  text += std::string(total - 2 - text.size(), 'a');
  text += "\"]";
  return text;
}

// Each rule of UTF-8, kept and broken. Kernels check many bytes at a time, each byte with the three
// before it, and carry those bytes from one vector, block and turn to the next.
struct Utf8Case {
  const char* label;
  std::string_view bytes;
  bool valid;
};
const Utf8Case kUtf8Cases[] = {
    {"two bytes", "\xC3\xA9", true},
    {"three bytes", "\xE2\x82\xAC", true},
    {"four bytes", "\xF0\x9F\x98\x80", true},
    {"lowest after E0", "\xE0\xA0\x80", true},
    {"highest before the surrogates", "\xED\x9F\xBF", true},
    {"lowest after F0", "\xF0\x90\x80\x80", true},
    {"highest code point", "\xF4\x8F\xBF\xBF", true},
    {"continuation byte without a lead", "\x80", false},
    {"lead without its continuation byte",
     "\xC3"
     "a",
     false},
    {"cut-short three bytes",
     "\xE2\x82"
     "a",
     false},
    {"cut-short four bytes",
     "\xF0\x9F\x98"
     "a",
     false},
    {"continuation byte too many", "\xC3\xA9\x80", false},
    {"overlong NUL", "\xC0\x80", false},
    {"overlong two bytes", "\xC1\xBF", false},
    {"overlong three bytes", "\xE0\x9F\xBF", false},
    {"surrogate", "\xED\xA0\x80", false},
    {"overlong four bytes", "\xF0\x8F\xBF\xBF", false},
    {"past U+10FFFF", "\xF4\x90\x80\x80", false},
    {"lead F5", "\xF5\x80\x80\x80", false},
    {"byte FF", "\xFF", false},
};

// A sequence at every place across the edges of vectors and blocks, of the last, partial block
// (described from a padded copy), and of the first turn (8192 bytes), where the bytes before come
// from the turn before: in a document, in one cut short, and in one that is wrong from its first
// byte, so that the grammar stops long before the scan does. The verdict on the UTF-8 is the
// sequence's wherever it lies, and wins over the JSON's.
TEST_P(JsonReaderUtf8, EachRuleHoldsWhereverTheSequenceLies) {
  struct Placing {
    std::size_t total, first, last;  // a text of total bytes; the sequence from first to last
  };
  const Placing placings[] = {{200, 2, 194}, {8300, 8186, 8194}};
  for (const Utf8Case& sequence : kUtf8Cases) {
    SCOPED_TRACE(sequence.label);
    for (const Placing& placing : placings) {
      for (std::size_t at = placing.first; at <= placing.last; ++at) {
        SCOPED_TRACE(at);
        const std::string text = StringHolding(sequence.bytes, at, placing.total);
        const std::string variants[] = {text, text.substr(0, text.size() - 1),
                                        "}" + text.substr(1)};
        for (std::size_t variant = 0; variant < std::size(variants); ++variant) {
          SCOPED_TRACE(variant);
          const std::optional<JsonDocument> document = ParseUtf8(variants[variant]);
          ASSERT_EQ(document.has_value(), sequence.valid);
          if (document) {
            EXPECT_EQ(document->Root().IsNone(), variant != 0);
          }
        }
      }
    }
  }
}

// As the text's last bytes, where nothing follows: a well-formed sequence cut short there has no
// byte after it to be judged by, and is refused all the same.
TEST_P(JsonReaderUtf8, ASequenceCutShortAtTheEndIsRefused) {
  for (const std::size_t total : {std::size_t{40}, std::size_t{8300}}) {
    for (const Utf8Case& sequence : kUtf8Cases) {
      SCOPED_TRACE(sequence.label);
      // Only a well-formed sequence is cut short: a part of an ill-formed one may be well-formed.
      const std::size_t shortest = sequence.valid ? 1 : sequence.bytes.size();
      for (std::size_t length = shortest; length <= sequence.bytes.size(); ++length) {
        SCOPED_TRACE(length);
        const std::string text =
            StringHolding("", 2, total) + std::string(sequence.bytes.substr(0, length));
        const bool whole = length == sequence.bytes.size();
        const std::optional<JsonDocument> document = ParseUtf8(text);
        ASSERT_EQ(document.has_value(), sequence.valid && whole);
        if (document) {
          EXPECT_TRUE(document->Root().IsNone());
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Block and window edges

class JsonReaderEdges : public KernelTest {};
INSTANTIATE_TEST_SUITE_P(Kernels, JsonReaderEdges, EveryKernel(), scan::KernelName);

// A string of 203 bytes with byte in its middle: the block that holds it holds neither a quote nor
// a backslash, wherever the string starts.
std::string LongStringHolding(char byte) {
  return "\"" + std::string(100, 'a') + byte + std::string(100, 'a') + "\"";
}

// A string that begins with escaped and runs on for 150 bytes of hex digits. Where a \u in it
// leaves digits due in the next block, that block holds no quote, backslash or control byte, and
// the block after it begins with hex digits: a wrong digit is found only where the block that must
// hold it is looked at, however little else it holds.
std::string LongStringAfter(std::string_view escaped) {
  return "\"" + std::string(escaped) + std::string(150, 'a') + "\"";
}

// Values the reader reads in a way of its own, kept and broken: a \u with each of its four hex
// digits wrong in turn, in a short string and in a long one, and escapes that pair or stand alone,
// with runs of backslashes of odd and of even length; each part of a number, with a byte right
// after the exponent's digits that makes it wrong; literals; control bytes in a short string and in
// a long one; a string longer than a group of eight blocks; multi-byte sequences, well-formed and
// not; a member after a comma.
std::vector<std::string> ValuesToSlide() {
  return {
      R"("\u00e9")",
      R"("\uG0e9")",
      R"("\u0Ge9")",
      R"("\u00G9")",
      R"("\u00eG")",
      R"("\uD83D\uDE00")",
      R"("\uDE00\uDC00")",
      R"("a\\\"b\/\n")",
      R"("\\\\")",
      R"("\\\\\\\"x")",
      R"("\\\\\\\\")",
      R"("\q")",
      LongStringAfter(R"(\u00e9)"),
      LongStringAfter(R"(\uG)"),
      LongStringAfter(R"(\u0G)"),
      LongStringAfter(R"(\u00G)"),
      LongStringAfter(R"(\u00eG)"),
      "-12.5e+34",
      "0.125E-7",
      "-1.25e+678x",
      "12345678901234567.5e1234567890123456789",
      "-0.0E1234567890123456789x",
      "1e2345678.",
      "1.5e+",
      "true",
      "falsex",
      "nul",
      "\"a\x01z\"",
      "\"\x1F\"",
      "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"",
      "\"\xE0\x9F\xBF\"",
      "\"\xED\xA0\x80\"",
      "\"\xF4\x90\x80\x80\"",
      "\"\xC3\"",
      R"({"a":1,"b\u00e9":[2,{}]})",
      R"({"a":1,2:3})",
      LongStringHolding('x'),
      LongStringHolding('\x01'),
      LongStringHolding('\x1F'),
      "\"" + std::string(300, 'a') + R"(\"\u00e9)" + std::string(300, 'b') + "\"",
  };
}

// Each value, the only element of an array, starts at every offset from where it ends before an
// edge to 16 bytes past it, so that it crosses the edge at every place: the end of the first block
// (64 bytes), and in the build that reads through a small window the window's first edge too, a
// few bytes past it; and the end of the first group of eight blocks (512 bytes), which the wide
// block scan takes at once where the kernel has one, handing on to the next group what the block
// scan hands from block to block. Blanks after it fill the block, or the group, it ends in and the
// next: the blocks are described together as the reader's turns describe them, not as a padded last
// one on its own, and the wide scan takes every group it can. At every offset the reader, with the
// encoding checked and without, reads what the plain reference reader reads.
TEST_P(JsonReaderEdges, EachValueIsReadAsTheReferenceReadsItAcrossABlocksEnd) {
  for (const std::size_t edge : {std::size_t{64}, std::size_t{512}}) {
    SCOPED_TRACE(edge);
    for (const std::string& value : ValuesToSlide()) {
      SCOPED_TRACE(testing::PrintToString(value));
      for (std::size_t at = value.size() < edge ? edge - value.size() : 1; at <= edge + 16; ++at) {
        SCOPED_TRACE(at);
        const std::string text =
            "[" + std::string(at - 1, ' ') + value + std::string(2 * edge, ' ') + "]";
        const std::optional<reference::Value> expected = reference::Parse(text);
        EXPECT_EQ(reference_check::DocumentDifference(Parse(text), expected), "");
        const std::optional<JsonDocument> loaded = ParseUtf8(text);
        ASSERT_EQ(loaded.has_value(), reference::IsUtf8(text));
        if (loaded) {
          EXPECT_EQ(reference_check::DocumentDifference(*loaded, expected), "");
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Damaged input

class JsonReaderDamage : public KernelTest {};
INSTANTIATE_TEST_SUITE_P(Kernels, JsonReaderDamage, EveryKernel(), scan::KernelName);

TEST_P(JsonReaderDamage, MutatedDocumentsNeverCrashAndBothEntryPointsAgree) {
  // A quick, repeatable stand-in for the fuzzer that runs with every test build.
  const std::string seed =
      R"({"vivaldi":{"rss":{"settings":[{"name":"N\u00e9ws \"1\"","url":"https://a.example/f?a=1&b=2",)"
      R"("interval":-1.5e+3,"on":true,"tags":[],"x":null},{"name":"\uD83D\uDE00","list":[[0],{}]}]}}})";
  std::mt19937 random(20240611);
  const std::string alphabet = "{}[]\",:\\u0123456789abcdefABCDEF.-+eE tnr\t\n\x01\xFF\xEF";
  std::size_t accepted = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string text = seed;
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
      const std::size_t at = random() % (text.size() + 1);
      const char c = alphabet[random() % alphabet.size()];
      switch (random() % 3) {
        case 0:
          if (at < text.size()) text[at] = c;
          break;
        case 1:
          text.insert(at, 1, c);
          break;
        default:
          if (at < text.size()) text.erase(at, 1);
          break;
      }
    }
    const bool valid = IsValidJSON(text);
    const JsonDocument document = Parse(text);
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    const bool container = first != std::string::npos && (text[first] == '{' || text[first] == '[');
    ASSERT_EQ(!document.Root().IsNone(), valid && container) << text;
    if (document.Root()) {
      ++accepted;
      Rewrite(document);  // walks every value
    }
  }
  // Enough of the mutants stay valid for the walk to have been exercised.
  EXPECT_GT(accepted, 100u);
}

}  // namespace
}  // namespace orbelin
