// A second JSON reader, written apart from the program's and as plainly as possible, that the fuzz
// targets hold the program to. It is a small recursive-descent reader over RFC 8259 that builds an
// ordinary tree; speed is of no concern here, only that each rule can be read off the code.
//
// It shares nothing with the program's reader (not even the UTF-8 encoder), so that a change to
// the program's reader cannot move both sides at once.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace reference {

// Nesting deeper than this many objects and arrays is refused, as the program promises.
inline constexpr std::size_t kDepthLimit = 512;

struct Value {
  enum class Kind { Object, Array, String, Number, True, False, Null };
  Kind kind = Kind::Null;
  // A string's decoded text; a number's text as written; the literal's own text.
  std::string text;
  // An object's member names and values in document order (duplicates kept), or an array's
  // elements in values.
  std::vector<std::string> names;
  std::vector<Value> values;

  [[nodiscard]] bool IsContainer() const { return kind == Kind::Object || kind == Kind::Array; }
  // The value of the first member called name, or nullptr.
  [[nodiscard]] const Value* First(std::string_view name) const;
};

// The text as exactly one JSON value with only blanks (space, tab, CR, LF) around it, nested at
// most kDepthLimit deep; nothing otherwise. Any value, a top-level scalar too. String bytes that
// are not escapes are taken as they are; unpaired surrogate escapes become U+FFFD.
std::optional<Value> Parse(std::string_view text);

// Strict UTF-8: shortest forms only, no surrogates, nothing past U+10FFFF.
bool IsUtf8(std::string_view bytes);

// The UTF-8 bytes of one code point (which must be a Unicode scalar value).
std::string Utf8(char32_t code_point);

// Decodes valid UTF-8 into code points.
std::u32string CodePoints(std::string_view utf8);

// What loading a settings file makes of its bytes before parsing: one UTF-8 byte-order mark
// dropped, every line end (CR LF, CR, LF) made CR LF and one after the last line too. The empty
// text stays empty.
std::string AsLoaded(std::string_view bytes);

}  // namespace reference
