/*
 * Parses JSON text into a tree of Values and supplies the UTF-8 and line-end helpers that go with
 * it. Parse runs a Reader whose methods share one cursor into the text: ReadValue picks a branch
 * by the next character, and ReadObject and ReadArray call back into it one level deeper. A
 * failure at any depth is passed straight up and ends the parse without a partial tree. IsUtf8 and
 * CodePoints both rest on DecodeOne, but one stops at a malformed sequence while the other
 * replaces it and goes on.
 */
#include "ReferenceJson.h"

namespace reference {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Returns -1 for a character that is no hexadecimal digit, which ReadHex4 turns into a refusal.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Recursive-descent reader over one text. A method that fails may leave the cursor partway through
// a token, so a Reader is of no use after a failure. It views the caller's bytes, while the Values
// it builds hold their own copies.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::optional<Value> Document() {
    SkipBlanks();
    // The outermost container counts as level 1, so 512 nested arrays are accepted and the 513th
    // is refused.
    std::optional<Value> value = ReadValue(1);
    if (!value) return std::nullopt;
    SkipBlanks();
    // Anything left after the value refuses the whole text, as in "1 2" or "nullx".
    if (pos_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  [[nodiscard]] bool AtEnd() const { return pos_ >= text_.size(); }
  // The end of the text and a real NUL byte look alike here. Neither can start a value, so both
  // end up refused by ReadNumber.
  [[nodiscard]] char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }

  void SkipBlanks() {
    while (!AtEnd() && IsBlank(text_[pos_])) ++pos_;
  }

  bool Take(char c) {
    if (AtEnd() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }

  bool TakeWord(std::string_view word) {
    // substr clips at the end of the text, so a word cut short, such as "tru", compares unequal
    // instead of reading past the end.
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  // depth is the nesting level this value would open if it is an object or an array.
  std::optional<Value> ReadValue(std::size_t depth) {
    Value value;
    switch (Peek()) {
      case '{':
        if (depth > kDepthLimit) return std::nullopt;
        value.kind = Value::Kind::Object;
        if (!ReadObject(value, depth)) return std::nullopt;
        return value;
      case '[':
        if (depth > kDepthLimit) return std::nullopt;
        value.kind = Value::Kind::Array;
        if (!ReadArray(value, depth)) return std::nullopt;
        return value;
      case '"':
        value.kind = Value::Kind::String;
        if (!ReadString(value.text)) return std::nullopt;
        return value;
      case 't':
        value.kind = Value::Kind::True;
        value.text = "true";
        if (!TakeWord("true")) return std::nullopt;
        return value;
      case 'f':
        value.kind = Value::Kind::False;
        value.text = "false";
        if (!TakeWord("false")) return std::nullopt;
        return value;
      case 'n':
        value.kind = Value::Kind::Null;
        value.text = "null";
        if (!TakeWord("null")) return std::nullopt;
        return value;
      // Every other character is tried as a number, and ReadNumber refuses what cannot begin one.
      default:
        value.kind = Value::Kind::Number;
        if (!ReadNumber(value.text)) return std::nullopt;
        return value;
    }
  }

  bool ReadObject(Value& object, std::size_t depth) {
    Take('{');
    SkipBlanks();
    if (Take('}')) return true;
    for (;;) {
      SkipBlanks();
      std::string name;
      // After a comma a name is required, so the trailing comma in {"a":1,} is refused here.
      if (Peek() != '"' || !ReadString(name)) return false;
      SkipBlanks();
      if (!Take(':')) return false;
      SkipBlanks();
      std::optional<Value> member = ReadValue(depth + 1);
      if (!member) return false;
      // A name and its value are added together, and only once the value has been read, so
      // names[i] always belongs to values[i]. First relies on this.
      object.names.push_back(std::move(name));
      object.values.push_back(std::move(*member));
      SkipBlanks();
      if (Take('}')) return true;
      if (!Take(',')) return false;
    }
  }

  bool ReadArray(Value& array, std::size_t depth) {
    Take('[');
    SkipBlanks();
    if (Take(']')) return true;
    for (;;) {
      SkipBlanks();
      std::optional<Value> element = ReadValue(depth + 1);
      if (!element) return false;
      array.values.push_back(std::move(*element));
      SkipBlanks();
      if (Take(']')) return true;
      if (!Take(',')) return false;
    }
  }

  // number = [ minus ] int [ frac ] [ exp ], kept as written.
  bool ReadNumber(std::string& text) {
    const std::size_t start = pos_;
    Take('-');
    // In "01" only the 0 is taken; the 1 is left for the caller, which finds neither a comma, a
    // closing bracket nor the end, and refuses it.
    if (Take('0')) {
      // a leading zero stands alone
    } else if (!AtEnd() && Peek() >= '1' && Peek() <= '9') {
      while (IsDigit(Peek())) ++pos_;
    } else {
      return false;
    }
    if (Take('.')) {
      if (!IsDigit(Peek())) return false;
      while (IsDigit(Peek())) ++pos_;
    }
    if (Take('e') || Take('E')) {
      // At most one sign is taken, so "1e+-2" fails the digit check that follows.
      if (!Take('+')) Take('-');
      if (!IsDigit(Peek())) return false;
      while (IsDigit(Peek())) ++pos_;
    }
    text = std::string(text_.substr(start, pos_ - start));
    return true;
  }

  // Four hexadecimal digits after "\u".
  bool ReadHex4(char32_t& unit) {
    // Checked before the loop, because the loop indexes the text without looking for its end.
    if (pos_ + 4 > text_.size()) return false;
    unit = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = HexValue(text_[pos_++]);
      if (digit < 0) return false;
      unit = unit * 16 + static_cast<char32_t>(digit);
    }
    return true;
  }

  bool ReadString(std::string& out) {
    Take('"');
    for (;;) {
      if (AtEnd()) return false;
      const char c = text_[pos_++];
      if (c == '"') return true;
      // Where char is signed, bytes from 0x80 up are negative and would count as control
      // characters without the cast.
      if (static_cast<unsigned char>(c) < 0x20) return false;  // control characters are escaped
      if (c != '\\') {
        out += c;
        continue;
      }
      if (AtEnd()) return false;
      switch (text_[pos_++]) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          char32_t unit = 0;
          if (!ReadHex4(unit)) return false;
          if (unit >= 0xD800 && unit <= 0xDBFF && text_.substr(pos_, 2) == "\\u") {
            // A high surrogate pairs only with a low one written directly after it.
            const std::size_t back = pos_;
            pos_ += 2;
            char32_t low = 0;
            if (!ReadHex4(low)) return false;
            if (low >= 0xDC00 && low <= 0xDFFF) {
              out += Utf8(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
              break;
            }
            pos_ = back;  // the second escape stands on its own
          }
          out += (unit >= 0xD800 && unit <= 0xDFFF) ? Utf8(0xFFFD) : Utf8(unit);
          break;
        }
        default:
          return false;
      }
    }
  }

  std::string_view text_;
  // Never passes the end of the text, which keeps the substr calls from throwing.
  std::size_t pos_ = 0;
};

}  // namespace

// With duplicate names the earliest wins. The pointer leads into this Value and lasts only as long
// as its values stay unchanged.
const Value* Value::First(std::string_view name) const {
  if (kind != Kind::Object) return nullptr;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return &values[i];
  }
  return nullptr;
}

std::optional<Value> Parse(std::string_view text) { return Reader(text).Document(); }

// Each following byte carries six bits under the prefix 10, and the first byte holds the rest with
// the length. U+20AC falls in the three-byte range and gives E2 82 AC. Surrogates are not checked
// for, so callers must replace them first.
std::string Utf8(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

namespace {

// Decodes one sequence at bytes[i]; false when it is not well-formed.
bool DecodeOne(std::string_view bytes, std::size_t& i, char32_t& cp) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  char32_t min = 0;
  if (lead < 0x80) {
    cp = lead;
    ++i;
    return true;
  }
  // C0 and C1 could only start overlong forms, and F5 and above would pass U+10FFFF, so neither
  // range is accepted as a lead byte.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1Fu;
    min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0Fu;
    min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07u;
    min = 0x10000;
  } else {
    return false;
  }
  if (i + length > bytes.size()) return false;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (byte(i + k) & 0x3Fu);
  }
  // The bit pattern alone lets through E0 80 80 (overlong, below 0x800), ED A0 80 (the surrogate
  // U+D800) and F4 90 80 80 (0x110000); this refuses all three.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  // The index moves only on success, so a caller that wants to go on after a failure must step
  // forward itself.
  i += length;
  return true;
}

}  // namespace

bool IsUtf8(std::string_view bytes) {
  std::size_t i = 0;
  char32_t cp = 0;
  while (i < bytes.size()) {
    if (!DecodeOne(bytes, i, cp)) return false;
  }
  return true;
}

std::u32string CodePoints(std::string_view utf8) {
  std::u32string out;
  std::size_t i = 0;
  char32_t cp = 0;
  while (i < utf8.size()) {
    if (!DecodeOne(utf8, i, cp)) {
      // Each malformed byte is replaced singly and decoding resumes at the next one: E2 82 41
      // gives U+FFFD, U+FFFD, "A". The step also keeps the loop from standing still.
      cp = 0xFFFD;
      ++i;
    }
    out += cp;
  }
  return out;
}

std::string AsLoaded(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  std::string out;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::size_t end = bytes.find_first_of("\r\n", i);
    if (end == std::string_view::npos) {
      out += bytes.substr(i);
      out += "\r\n";
      break;
    }
    out += bytes.substr(i, end - i);
    out += "\r\n";
    // CR LF is skipped as one line end, while LF CR counts as two. When the text closes with a
    // line end, the index reaches the size and the loop stops, so "a\n" becomes "a\r\n" with no
    // extra empty line.
    i = end + (bytes.substr(end, 2) == "\r\n" ? 2 : 1);
  }
  return out;
}

}  // namespace reference
