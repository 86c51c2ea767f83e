// The texts of a document's values, read back from the file's bytes when they are asked for: a
// number runs to the end of its bytes, a string to its closing quote (its escapes decoded once and
// kept), and a member's name is found just before its value.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "json/DocumentData.h"
#include "json/Escapes.h"
#include "json/scan/Classes.h"
#include "json/scan/Find.h"

namespace orbelin {
namespace {

bool IsNumberByte(char c) noexcept {
  return scan::IsDigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.' ||
         c == 'e' || c == 'E';
}

}  // namespace

std::string_view JsonDocumentData::TextAt(std::uint32_t index) const {
  const char* const text = bytes + slots[index];
  const char* const end = content->view().data() + content->size();
  switch (*text) {
    case 't':
      return "true";
    case 'f':
      return "false";
    case 'n':
      return "null";
    case '"':
      break;
    default: {
      // A number, which the reader has checked: it ends where its bytes end.
      const char* last = text;
      while (last != end && IsNumberByte(*last)) ++last;
      return {text, static_cast<std::size_t>(last - text)};
    }
  }
  return StringAt(slots[index]);
}

JsonDocumentData::RawString JsonDocumentData::RawStringAt(std::uint32_t quote_offset) const {
  // The text runs to the closing quote, which the reader has made sure is there; escapes are
  // stepped over (the hex digits of \u hold neither a quote nor a backslash).
  const char* const first = bytes + quote_offset + 1;
  const char* const end = content->view().data() + content->size();
  bool escaped = false;
  const char* quote = first;
  for (;;) {
    quote = scan::FindQuoteOrBackslash(quote, end);
    if (*quote == '"') break;
    escaped = true;
    quote += 2;
  }
  return {.text = {first, static_cast<std::size_t>(quote - first)}, .escaped = escaped};
}

namespace {

void Decode(std::string_view raw, std::string& out) {
  out.resize(raw.size());
  out.resize(DecodeEscapes(reinterpret_cast<const unsigned char*>(raw.data()), raw.size(),
                           reinterpret_cast<unsigned char*>(out.data())));
}

}  // namespace

std::string_view JsonDocumentData::StringAt(std::uint32_t quote_offset) const {
  const RawString raw = RawStringAt(quote_offset);
  if (!raw.escaped) return raw.text;
  const auto found = decoded.find(quote_offset);
  if (found != decoded.end()) return found->second;
  std::string out;
  Decode(raw.text, out);
  return decoded.emplace(quote_offset, std::move(out)).first->second;
}

void JsonDocumentData::CopyTextAt(std::uint32_t index, std::string& out) const {
  if (bytes[slots[index]] != '"') {
    out.assign(TextAt(index));
    return;
  }
  const RawString raw = RawStringAt(slots[index]);
  if (raw.escaped) {
    Decode(raw.text, out);
  } else {
    out.assign(raw.text);
  }
}

std::string_view JsonDocumentData::NameAt(std::uint32_t index) const {
  // Back from the value: blanks, the colon, blanks, the name's closing quote. No quote inside a
  // name stands unescaped, so its opening quote is the first unescaped one before that; a quote is
  // escaped when an odd number of backslashes stand before it.
  const char* p = bytes + slots[index] - 1;
  while (*p != ':') --p;
  --p;
  while (*p != '"') --p;
  const char* const close = p;
  for (;;) {
    --p;
    while (*p != '"') --p;
    const char* run = p;
    while (run[-1] == '\\') --run;
    if ((p - run) % 2 == 0) break;
    p = run;
  }
  // Both quotes are found by now, so a name with no escape (nearly every one) is read as it
  // stands, without searching forward for its end again.
  const auto length = static_cast<std::size_t>(close - p - 1);
  if (std::memchr(p + 1, '\\', length) == nullptr) return {p + 1, length};
  return StringAt(static_cast<std::uint32_t>(p - bytes));
}

}  // namespace orbelin
