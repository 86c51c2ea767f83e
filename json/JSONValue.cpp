// The document and its values: the handles JSONValue.h promises, over the slots the reader writes
// (DocumentData.h), and the entry points that read a text into a document.
#include "json/JSONValue.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/Os.h"
#include "json/DocumentData.h"
#include "json/ReadWithKernel.h"
#include "json/Reader.h"
#include "json/scan/Kernels.h"

namespace orbelin {
namespace {

// Bytes in a heap block of exactly their size: nothing follows the last byte, as with a file
// mapped to the end of a page, so the reader is held to its bounds everywhere.
class ExactCopy final : public FileContent {
 public:
  explicit ExactCopy(std::string_view bytes)
      : bytes_(std::make_unique_for_overwrite<char[]>(bytes.size())) {
    if (!bytes.empty()) std::memcpy(bytes_.get(), bytes.data(), bytes.size());
    SetBytes(bytes_.get(), bytes.size());
  }

 private:
  std::unique_ptr<char[]> bytes_;
};

}  // namespace

JsonKind JSONValue::Kind() const noexcept { return doc_ ? doc_->KindAt(index_) : JsonKind::Null; }

std::string_view JSONValue::Text() const {
  if (!doc_ || doc_->IsContainerAt(index_)) return {};
  return doc_->TextAt(index_);
}

void JSONValue::CopyText(std::string& out) const {
  if (!doc_ || doc_->IsContainerAt(index_)) {
    out.clear();
    return;
  }
  doc_->CopyTextAt(index_, out);
}

std::size_t JSONValue::Count() const noexcept {
  if (!doc_ || !doc_->IsContainerAt(index_)) return 0;
  // Counted by walking the values: only the few containers a walk asks about pay for it.
  const std::uint32_t last = doc_->slots[index_ + 1];
  std::size_t count = 0;
  for (std::uint32_t at = index_ + 2; at != last; ++count) {
    at = doc_->Next(at);
  }
  return count;
}

JSONValue::MemberRange JSONValue::Members() const noexcept {
  if (!IsObject()) return {.doc = nullptr, .first = 0, .last = 0};
  return {.doc = doc_, .first = index_ + 2, .last = doc_->slots[index_ + 1]};
}

JSONValue::ElementRange JSONValue::Elements() const noexcept {
  if (!IsArray()) return {.doc = nullptr, .first = 0, .last = 0};
  return {.doc = doc_, .first = index_ + 2, .last = doc_->slots[index_ + 1]};
}

JSONValue::MemberIterator JSONValue::MemberRange::begin() const noexcept { return {doc, first}; }
JSONValue::MemberIterator JSONValue::MemberRange::end() const noexcept { return {doc, last}; }
JSONValue::ElementIterator JSONValue::ElementRange::begin() const noexcept { return {doc, first}; }
JSONValue::ElementIterator JSONValue::ElementRange::end() const noexcept { return {doc, last}; }

std::string_view JSONValue::Member::Name() const { return doc_->NameAt(value_); }

JSONValue JSONValue::Member::Value() const noexcept { return {doc_, value_}; }

JSONValue::MemberIterator& JSONValue::MemberIterator::operator++() noexcept {
  index_ = doc_->Next(index_);
  return *this;
}

JSONValue::ElementIterator& JSONValue::ElementIterator::operator++() noexcept {
  index_ = doc_->Next(index_);
  return *this;
}

JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;
JsonDocument::~JsonDocument() = default;

void JsonDocument::DataDeleter::operator()(JsonDocumentData* data) const noexcept { delete data; }

JsonDocument::JsonDocument(JsonDocumentData* data) noexcept : data_(data) {}

// The program reads with the widest kernel this processor runs.
std::optional<JsonDocument> JsonDocument::ParseUtf8(std::unique_ptr<FileContent> content,
                                                    std::size_t start) {
  return ParseUtf8WithKernel(std::move(content), start, scan::WidestKernel());
}

JsonDocument ParseWithKernel(std::string bytes, std::size_t start, const scan::Kernel& kernel) {
  auto content = std::make_unique<ExactCopy>(bytes);
  bytes = std::string();
  auto data = std::make_unique<JsonDocumentData>();
  if (!Read(*data, std::move(content), start, false, false, kernel).json) data.reset();
  return JsonDocument(data.release());
}

std::optional<JsonDocument> ParseUtf8WithKernel(std::unique_ptr<FileContent> content,
                                                std::size_t start, const scan::Kernel& kernel) {
  auto data = std::make_unique<JsonDocumentData>();
  const ReadVerdict verdict = Read(*data, std::move(content), start, false, true, kernel);
  if (!verdict.utf8) return std::nullopt;
  if (!verdict.json) data.reset();
  return JsonDocument(data.release());
}

bool IsValidJsonWithKernel(std::string_view text, const scan::Kernel& kernel) {
  auto content = std::make_unique<ExactCopy>(text);
  JsonDocumentData data;
  return Read(data, std::move(content), 0, true, false, kernel).json;
}

JSONValue JsonDocument::Root() const noexcept {
  return data_ ? JSONValue(data_.get(), 0) : JSONValue();
}

}  // namespace orbelin
