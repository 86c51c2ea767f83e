// The document's data: the file's content and its values' slots, as the reader writes them and
// the handles of JSONValue.h read them.
//
// Values are in document order: a container is followed by its subtree, and an object's subtree
// is the values of its members. A member's name has no slot: it stands just before the value, and
// is read back from there when it is asked for. Names are half of the strings of a settings file,
// and most are never asked for.
//
// Each value is one slot of four bytes, the offset of its first byte in the text ('"' for a
// string, '{' or '[' for a container), which also tells its kind. A container takes a second
// slot, the index just past its subtree, so that walking siblings skips it. Fresh memory is most
// of what reading a large file costs, and nothing more is needed: lengths and counts are found
// where a value is read, which for most values of a large file is never.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/Os.h"
#include "json/JSONValue.h"

namespace orbelin {

struct JsonDocumentData {
  [[nodiscard]] JsonKind KindAt(std::uint32_t index) const noexcept {
    switch (bytes[slots[index]]) {
      case '{':
        return JsonKind::Object;
      case '[':
        return JsonKind::Array;
      case '"':
        return JsonKind::String;
      case 't':
        return JsonKind::True;
      case 'f':
        return JsonKind::False;
      case 'n':
        return JsonKind::Null;
      default:
        return JsonKind::Number;
    }
  }
  [[nodiscard]] bool IsContainerAt(std::uint32_t index) const noexcept {
    const char first = bytes[slots[index]];
    return first == '{' || first == '[';
  }

  // The index just past the value at index, and its subtree.
  [[nodiscard]] std::uint32_t Next(std::uint32_t index) const noexcept {
    return IsContainerAt(index) ? slots[index + 1] : index + 1;
  }

  // The text of the string, number or literal at index. A string's escapes are decoded the first
  // time its text is asked for, into memory of the document's own: most strings of a large file
  // are never read, and the file's bytes are never written to.
  [[nodiscard]] std::string_view TextAt(std::uint32_t index) const;

  // The name of the member whose value is at index.
  [[nodiscard]] std::string_view NameAt(std::uint32_t index) const;

  // The text of the string whose opening quote is at offset quote of the bytes.
  [[nodiscard]] std::string_view StringAt(std::uint32_t quote) const;

  // TextAt's text written into out. A string's escapes are decoded straight into out and not kept:
  // a text that is copied out once is then not decoded into the document's memory and copied again.
  void CopyTextAt(std::uint32_t index, std::string& out) const;

  // A string's bytes between its quotes, as they stand in the file, and whether they hold an
  // escape.
  struct RawString {
    std::string_view text;
    bool escaped;
  };
  [[nodiscard]] RawString RawStringAt(std::uint32_t quote) const;

  std::unique_ptr<FileContent> content;
  const char* bytes = nullptr;  // content's bytes
  std::unique_ptr<std::uint32_t[]> slots;
  // The decoded texts of the strings read so far that hold escapes, by the offset of their opening
  // quote. Its elements stay where they are as it grows, so texts already handed out stay valid.
  mutable std::unordered_map<std::uint32_t, std::string> decoded;
};

}  // namespace orbelin
