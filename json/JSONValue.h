// A parsed JSON document and handles to its values.
//
// The document keeps the file's content and one flat array of value slots in document order, so a
// document of any size costs a few allocations besides its bytes, not one per value. Strings and
// number texts are views into the bytes; a string with escapes is decoded the first time its text
// is read, into memory the document keeps, so the file's bytes are only ever read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Os.h"

namespace orbelin {

enum class JsonKind : std::uint8_t { Object, Array, String, Number, True, False, Null };

class JsonDocument;
struct JsonDocumentData;

// A handle to one value of a document, or none. Cheap to copy; valid while its document lives.
class JSONValue {
 public:
  JSONValue() = default;  // none

  [[nodiscard]] bool IsNone() const noexcept { return doc_ == nullptr; }
  explicit operator bool() const noexcept { return doc_ != nullptr; }

  // Everything below takes none as well, and the lookups rely on that: none is of kind Null, is
  // neither an object nor an array, has empty text, counts no members or elements and has none.
  [[nodiscard]] JsonKind Kind() const noexcept;
  [[nodiscard]] bool IsObject() const noexcept { return doc_ && Kind() == JsonKind::Object; }
  [[nodiscard]] bool IsArray() const noexcept { return doc_ && Kind() == JsonKind::Array; }

  // A string's decoded text; a number exactly as written; "true", "false" or "null";
  // empty text for an object or an array.
  [[nodiscard]] std::string_view Text() const;
  // The same text, written into out: for a text that is copied out and not read again, whose
  // escapes are then decoded once, straight into out.
  void CopyText(std::string& out) const;

  // Members of an object or elements of an array, counted by walking over them.
  [[nodiscard]] std::size_t Count() const noexcept;

  class Member;
  class MemberIterator;
  class ElementIterator;
  struct MemberRange {
    MemberIterator begin() const noexcept;
    MemberIterator end() const noexcept;
    const JsonDocumentData* doc;
    std::uint32_t first, last;
  };
  struct ElementRange {
    ElementIterator begin() const noexcept;
    ElementIterator end() const noexcept;
    const JsonDocumentData* doc;
    std::uint32_t first, last;
  };

  // An object's members in document order, duplicates included; empty for anything else.
  [[nodiscard]] MemberRange Members() const noexcept;
  // An array's elements in order; empty for anything else.
  [[nodiscard]] ElementRange Elements() const noexcept;

 private:
  friend class JsonDocument;
  friend class JSONValue::Member;
  friend class JSONValue::ElementIterator;
  JSONValue(const JsonDocumentData* doc, std::uint32_t index) noexcept : doc_(doc), index_(index) {}
  const JsonDocumentData* doc_ = nullptr;
  std::uint32_t index_ = 0;
};

class JSONValue::Member {
 public:
  [[nodiscard]] std::string_view Name() const;  // decoded
  [[nodiscard]] JSONValue Value() const noexcept;

 private:
  friend class MemberIterator;
  Member(const JsonDocumentData* doc, std::uint32_t value) noexcept : doc_(doc), value_(value) {}
  const JsonDocumentData* doc_;
  std::uint32_t value_;  // slot index of the value; the name stands before it in the bytes
};

class JSONValue::MemberIterator {
 public:
  Member operator*() const noexcept { return {doc_, index_}; }
  MemberIterator& operator++() noexcept;
  bool operator==(const MemberIterator& other) const noexcept { return index_ == other.index_; }

 private:
  friend struct MemberRange;
  MemberIterator(const JsonDocumentData* doc, std::uint32_t index) noexcept
      : doc_(doc), index_(index) {}
  const JsonDocumentData* doc_;
  std::uint32_t index_;
};

class JSONValue::ElementIterator {
 public:
  JSONValue operator*() const noexcept { return {doc_, index_}; }
  ElementIterator& operator++() noexcept;
  bool operator==(const ElementIterator& other) const noexcept { return index_ == other.index_; }

 private:
  friend struct ElementRange;
  ElementIterator(const JsonDocumentData* doc, std::uint32_t index) noexcept
      : doc_(doc), index_(index) {}
  const JsonDocumentData* doc_;
  std::uint32_t index_;
};

// Owns the bytes and the slots. Move-only; handles into it stay valid across moves.
class JsonDocument {
 public:
  // The nesting depth (objects and arrays) that still parses.
  static constexpr std::size_t kMaxDepth = 512;

  JsonDocument() = default;  // a document whose root is none
  JsonDocument(JsonDocument&& other) noexcept;
  JsonDocument& operator=(JsonDocument&& other) noexcept;
  JsonDocument(const JsonDocument&) = delete;
  JsonDocument& operator=(const JsonDocument&) = delete;
  ~JsonDocument();

  // Parses a file's content from start on as one JSON document (RFC 8259), and keeps the content
  // (and with it the file) for as long as the document lives. The root is none unless the text is
  // an object or an array, nested at most kMaxDepth deep, followed by nothing but blanks (space,
  // tab, CR, LF). Gives nothing when those bytes are not strict UTF-8, wherever the ill-formed
  // sequence is and whatever the JSON around it. Never throws except std::bad_alloc.
  static std::optional<JsonDocument> ParseUtf8(std::unique_ptr<FileContent> content,
                                               std::size_t start = 0);

  // Takes over the data the reader made (json/ReadWithKernel.h); nullptr gives a document whose
  // root is none. Nothing outside the reader can make such data.
  explicit JsonDocument(JsonDocumentData* data) noexcept;

  // The top-level value, or none.
  [[nodiscard]] JSONValue Root() const noexcept;

 private:
  // Deletes the data where its type is complete, so that the inline members above need not see it.
  struct DataDeleter {
    void operator()(JsonDocumentData* data) const noexcept;
  };
  // The bytes and the slots live on the heap so that handles survive a move of the document.
  std::unique_ptr<JsonDocumentData, DataDeleter> data_;
};

}  // namespace orbelin
