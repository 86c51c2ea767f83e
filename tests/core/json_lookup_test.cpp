// Typed member lookups: what each gives for each kind of member, and that chains stop quietly.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/JSONValue.h"
#include "json/uJSON_Helper.h"
#include "support/Documents.h"

namespace orbelin {
namespace {

using namespace std::string_view_literals;

// Copies the text into a string of its own for the document. The tests keep each result in a named
// local for as long as they use handles taken from it.
JsonDocument Parse(std::string_view text) { return documents::Parse(std::string(text)); }

// One member of each kind, plus names that differ only slightly from others.
constexpr std::string_view kMembers = R"({
  "string": "caf\u00e9 \"x\"",
  "number": -0.50E+07,
  "int": 0,
  "object": {"name": "inner"},
  "array": [1, 2],
  "true": true,
  "false": false,
  "null": null,
  "empty": "",
  "Name": "upper",
  "name ": "trailing blank",
  "na\u006De": "escaped name",
  "a\u0000b": "nul inside",
  "": "empty name"
})";

// An empty result has three possible causes here: a member holding "", one of another kind, or no
// member at all. Numbers come back exactly as spelled, so -0.50E+07 is not normalised.
TEST(JsonLookup, StringGivesStringsAndNumbersOnly) {
  const JsonDocument document = Parse(kMembers);
  const JSONValue root = document.Root();
  ASSERT_TRUE(root.IsObject());
  struct Case {
    std::string_view key;
    std::string_view expected;
  };
  const Case cases[] = {
      {"string", "caf\xC3\xA9 \"x\""},
      {"number", "-0.50E+07"},
      {"int", "0"},
      {"empty", ""},
      {"object", ""},
      {"array", ""},
      {"true", ""},
      {"false", ""},
      {"null", ""},
      {"missing", ""},
      {"name", "escaped name"},
      {"Name", "upper"},
      {"name ", "trailing blank"},
      {"nam", ""},
      {"a\0b"sv, "nul inside"},
      {"a", ""},
      {"", ""},  // an empty key never matches, not even a member named ""
  };
  for (const Case& c : cases) {
    // PrintToString quotes and escapes the key, so a NUL, a trailing blank or an empty key stays
    // visible in a failure message.
    SCOPED_TRACE(testing::PrintToString(std::string(c.key)));
    EXPECT_EQ(JSONGetString(root, c.key), c.expected);
  }
}

TEST(JsonLookup, ArrayAndObjectGiveOnlyTheirKind) {
  const JsonDocument document = Parse(kMembers);
  const JSONValue root = document.Root();
  struct Case {
    std::string_view key;
    bool is_array;
    bool is_object;
  };
  const Case cases[] = {
      {"array", true, false},    {"object", false, true}, {"string", false, false},
      {"number", false, false},  {"true", false, false},  {"null", false, false},
      {"missing", false, false}, {"", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key));
    const JSONValue array = JSONGetArray(root, c.key);
    const JSONValue object = JSONGetObject(root, c.key);
    // None stands for both a missing member and one of the wrong kind, so one check per lookup
    // covers every row.
    EXPECT_EQ(!array.IsNone(), c.is_array);
    EXPECT_EQ(!object.IsNone(), c.is_object);
    if (c.is_array) {
      EXPECT_EQ(array.Count(), 2u);
    }
    if (c.is_object) {
      EXPECT_EQ(JSONGetString(object, "name"), "inner");
    }
  }
}

TEST(JsonLookup, MemberIsTheFirstOfDuplicateNames) {
  const JsonDocument document =
      Parse(R"({"a":"first","b":[],"a":"second","b":{},"c":1,"c":[1,2,3]})");
  const JSONValue root = document.Root();
  EXPECT_EQ(JSONGetString(root, "a"), "first");
  // This lookup applies no filter on kind, so it checks the choice among duplicates on its own.
  EXPECT_EQ(JsonGetMember(root, "a").Text(), "first");
  // The first "b" is an array and the second an object: only the first counts.
  EXPECT_FALSE(JSONGetArray(root, "b").IsNone());
  // A lookup that went on searching for a member of the right kind would find the later {} here.
  EXPECT_TRUE(JSONGetObject(root, "b").IsNone());
  // The first "c" is a number, so there is no array "c" even though a later one is.
  EXPECT_TRUE(JSONGetArray(root, "c").IsNone());
  EXPECT_EQ(JSONGetString(root, "c"), "1");
}

TEST(JsonLookup, NoneAndNonObjectsGiveEmptyResults) {
  const JsonDocument array = Parse(R"([{"a":"x"},"a"])");
  const JSONValue element = *array.Root().Elements().begin();
  // The last holder is the string "a", whose text equals the key: a scalar's own text must not
  // count as a member name.
  const JSONValue holders[] = {JSONValue(), array.Root(), *++array.Root().Elements().begin()};
  for (const JSONValue holder : holders) {
    EXPECT_TRUE(JsonGetMember(holder, "a").IsNone());
    EXPECT_EQ(JSONGetString(holder, "a"), "");
    EXPECT_TRUE(JSONGetArray(holder, "a").IsNone());
    EXPECT_TRUE(JSONGetObject(holder, "a").IsNone());
  }
  // The object inside the array is looked up normally.
  EXPECT_EQ(JSONGetString(element, "a"), "x");
}

TEST(JsonLookup, ChainsStopAtTheFirstMissingLink) {
  struct Case {
    const char* why;
    std::string_view text;
    bool found;
  };
  const Case cases[] = {
      {"all there", R"({"vivaldi":{"rss":{"settings":[{},{}]}}})", true},
      {"no vivaldi", R"({"browser":{"rss":{"settings":[]}}})", false},
      {"no rss", R"({"vivaldi":{"other":{}}})", false},
      {"vivaldi is an array", R"({"vivaldi":[{"rss":{"settings":[]}}]})", false},
      {"rss is a string", R"({"vivaldi":{"rss":"settings"}})", false},
      {"settings is an object", R"({"vivaldi":{"rss":{"settings":{"0":{}}}}})", false},
      {"settings is null", R"({"vivaldi":{"rss":{"settings":null}}})", false},
      {"first settings wins", R"({"vivaldi":{"rss":{"settings":{},"settings":[]}}})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const JsonDocument document = Parse(c.text);
    // Without this, a mistyped text would parse to a none root, and the rows expecting nothing
    // found would pass for the wrong reason.
    ASSERT_TRUE(document.Root().IsObject());
    // The calls run from the inside out, with no check between them: a none result from one is
    // simply the holder for the next, which gives none again.
    const JSONValue settings =
        JSONGetArray(JSONGetObject(JSONGetObject(document.Root(), "vivaldi"), "rss"), "settings");
    EXPECT_EQ(!settings.IsNone(), c.found);
    if (c.found) {
      EXPECT_EQ(settings.Count(), 2u);
    }
  }
}

}  // namespace
}  // namespace orbelin
