// The grammar of JSON over the scan's tokens, and the document's slots it writes: a pushdown
// machine whose stack of open containers is explicit, so that no input, however deep, can
// exhaust the machine stack. Scalars are read here from the window: a literal whole, a number
// against the grammar of numbers (Number.h).
#include "json/Reader.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

#include "core/Os.h"
#include "json/DocumentData.h"
#include "json/JSONValue.h"
#include "json/Limits.h"
#include "json/Number.h"
#include "json/Scanner.h"
#include "json/Window.h"
#include "json/scan/Block.h"
#include "json/scan/Classes.h"
#include "json/scan/Kernels.h"
#include "os/Utf.h"

namespace orbelin {
namespace {

class Reader {
 public:
  Reader(JsonDocumentData& data, const FileContent& content, const scan::Kernel& kernel,
         std::size_t start, bool need_utf8) noexcept
      : scanner_(content, kernel, start, need_utf8),
        data_(&data),
        need_utf8_(need_utf8),
        size_(content.size() - start) {
    // Most settings files hold a value for every 20 bytes or more; more room is made if needed.
    Reserve((size_ / 16) + scan::kBlock);
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  Reader(Reader&&) = delete;
  Reader& operator=(Reader&&) = delete;
  ~Reader() = default;

  ReadVerdict Run(bool scalar_root) {
    // A container of more values than kMaxSize holds a comma between each two: only a text of
    // twice that many bytes can hold one, and only there are the values counted.
    const bool json = size_ > 2 * kMaxSize ? Parse<true>(scalar_root) : Parse<false>(scalar_root);
    if (!scanner_.Utf8IsWellFormed()) return {.utf8 = false, .json = false};
    if (json) return {.utf8 = true, .json = true};
    // The JSON has failed; the UTF-8 of what the scan has not reached still decides the verdict.
    if (need_utf8_ && !scanner_.CheckRestUtf8()) return {.utf8 = false, .json = false};
    return {.utf8 = true, .json = false};
  }

 private:
  // The tokens of the next turn that gives any, with room made first for their slots (a token
  // gives at most two). count is how many slots are written so far; slots_ may move.
  std::span<const std::uint32_t> NextTokens(std::size_t count) {
    count_ = count;
    if (scanner_.MoreToScan() && capacity_ - count_ < 2 * Scanner::kMaxTurnTokens) {
      Reserve(std::max(capacity_ * 2, count_ + (2 * Scanner::kMaxTurnTokens)));
    }
    return scanner_.NextTokens();
  }

  // The grammar over the tokens, one state a label: each state jumps straight to the next, which
  // keeps the hottest loop of the reader free of a dispatch. What changes from token to token (the
  // place in the turn's tokens, the slots written, the depth) is kept in locals, which stay in
  // registers; as members they were loaded and stored again for every token. It is kept whole,
  // longer than a screen: its states jump to one another, and split into functions they would
  // need a dispatch between them again, on every token.
  // NOLINTBEGIN(cppcoreguidelines-avoid-goto)
  template <bool count_values>
  // NOLINTNEXTLINE(readability-function-size)
  bool Parse(bool scalar_root) {
    const std::uint32_t* token = nullptr;
    const std::uint32_t* turn_end = nullptr;
    std::uint32_t* slots = slots_;
    std::size_t count = 0;
    std::size_t depth = 0;
    std::size_t at = 0;
    unsigned char c = 0;
    // The next token: its offset at and its first byte c. False (and c 0, which no state takes)
    // when there is none: at the end of the text, at a fault, or at ill-formed UTF-8.
    const auto next = [&]() -> bool {
      if (token == turn_end) [[unlikely]] {
        const std::span<const std::uint32_t> tokens = NextTokens(count);
        slots = slots_;
        token = tokens.data();
        turn_end = token + tokens.size();
        if (token == turn_end) {
          c = 0;
          return false;
        }
      }
      at = *token++;
      c = *TextWindow().At(at);
      return true;
    };

    if (!next() || (!scalar_root && c != '{' && c != '[')) return false;

  value:             // c, at: a value's first token
    if (c == '"') {  // most values are strings
      slots[count++] = static_cast<std::uint32_t>(at);
      goto value_end;
    }
    if (c == '{' || c == '[') {
      // A container: its slot, and one for where its subtree ends.
      if (depth == open_.size()) return false;
      if (count_values) counts_[depth] = 0;
      is_object_[depth] = c == '{';
      open_[depth++] = static_cast<std::uint32_t>(count);
      slots[count++] = static_cast<std::uint32_t>(at);
      slots[count++] = 0;
      if (c == '[') goto array_begin;
      goto object_begin;
    }
    if (!Scalar(at, c)) return false;
    slots[count++] = static_cast<std::uint32_t>(at);
    goto value_end;

  object_begin:  // a name is a string token, but takes no slot
    next();
    if (c == '}') goto scope_end;
    if (c != '"') return false;
  object_field:
    if (!next() || c != ':') return false;
    next();
    goto value;
  object_continue:
    if (count_values && !CountValue(depth)) return false;
    next();
    if (c == ',') {
      if (!next() || c != '"') return false;
      goto object_field;
    }
    if (c != '}') return false;
  scope_end:
    slots[open_[--depth] + 1] = static_cast<std::uint32_t>(count);
  value_end:
    if (depth == 0) goto document_end;
    if (is_object_[depth - 1]) goto object_continue;
    goto array_continue;

  array_begin:
    next();
    if (c == ']') goto scope_end;
    goto value;
  array_continue:
    if (count_values && !CountValue(depth)) return false;
    next();
    if (c == ',') {
      next();
      goto value;
    }
    if (c != ']') return false;
    goto scope_end;

  document_end:
    // Nothing may follow, and the scan must have reached the end without a fault.
    return !next() && scanner_.Utf8IsWellFormed() && !scanner_.Faulted();
  }
  // NOLINTEND(cppcoreguidelines-avoid-goto)

  // A value has ended inside the innermost of the depth open containers: it counts there.
  bool CountValue(std::size_t depth) noexcept {
    std::uint32_t& count = counts_[depth - 1];
    if (count == kMaxSize) return false;
    ++count;
    return true;
  }

  // A number or literal from its first byte c at offset at (strings are taken before).
  bool Scalar(std::size_t at, unsigned char c) {
    switch (c) {
      case 't':
        return Literal(at, "true");
      case 'f':
        return Literal(at, "false");
      case 'n':
        return Literal(at, "null");
      default:
        return (c == '-' || scan::IsDigit(c)) && Number(at);
    }
  }

  // A scalar must end where the next token or a blank begins; "01" or "truex" is one wrong token.
  // q lies in the window, or just past it at the end of the text.
  [[nodiscard]] bool EndsAt(const unsigned char* q) const noexcept {
    return q == TextWindow().End() || EndsScalar(*q);
  }

  // A literal begins in the turn, and the window's margin holds it and the byte after it.
  bool Literal(std::size_t at, std::string_view word) noexcept {
    const unsigned char* const q = TextWindow().At(at);
    return static_cast<std::size_t>(TextWindow().End() - q) >= word.size() &&
           std::memcmp(q, word.data(), word.size()) == 0 && EndsAt(q + word.size());
  }

  // A number may run on past the window's margin; the window then grows and it is read again. One
  // too long to read is refused.
  bool Number(std::size_t at) {
    if constexpr (kHasShortNumbers) {
      const unsigned char* const q = TextWindow().At(at);
      if (static_cast<std::size_t>(TextWindow().End() - q) >= kShortNumberReach) {
        bool fits = false;
        const bool holds = ShortNumberHolds(q, fits);
        if (fits) return holds;
      }
    }
    bool ran_out = false;
    const unsigned char* end = NumberEnd(TextWindow().At(at), TextWindow().End(), ran_out);
    while (ran_out && TextWindow().TextGoesOn()) {
      TextWindow().Grow();
      end = NumberEnd(TextWindow().At(at), TextWindow().End(), ran_out);
    }
    return end != nullptr && EndsAt(end) &&
           static_cast<std::size_t>(end - TextWindow().At(at)) <= kMaxSize;
  }

  // Room for at least capacity slots. Memory that is never written to is never really taken, so a
  // generous first guess costs only the slots used.
  void Reserve(std::size_t capacity) {
    auto slots = std::make_unique_for_overwrite<std::uint32_t[]>(capacity);
    if (count_ != 0) std::memcpy(slots.get(), slots_, count_ * sizeof(std::uint32_t));
    data_->slots = std::move(slots);
    slots_ = data_->slots.get();
    capacity_ = capacity;
  }

  [[nodiscard]] Window& TextWindow() noexcept { return scanner_.TextWindow(); }
  [[nodiscard]] const Window& TextWindow() const noexcept { return scanner_.TextWindow(); }

  Scanner scanner_;
  JsonDocumentData* data_;
  bool need_utf8_;
  std::size_t size_;  // of the text, from its start
  std::uint32_t* slots_ = nullptr;
  std::size_t count_ = 0;
  std::size_t capacity_ = 0;

  // The slot indices of the open containers, innermost last, how many values each holds, and
  // whether it is an object.
  std::array<std::uint32_t, JsonDocument::kMaxDepth> open_{};
  std::array<std::uint32_t, JsonDocument::kMaxDepth> counts_{};
  std::array<bool, JsonDocument::kMaxDepth> is_object_{};
};

}  // namespace

ReadVerdict Read(JsonDocumentData& data, std::unique_ptr<FileContent> content, std::size_t start,
                 bool scalar_root, bool need_utf8, const scan::Kernel& kernel) {
  const std::size_t size = content->size();
  data.bytes = content->view().data();
  data.content = std::move(content);
  if (start > size) return {.utf8 = true, .json = false};
  if (size > kMaxBytes) {
    return {.utf8 = !need_utf8 || IsValidUtf8(data.content->view().substr(start)), .json = false};
  }
  return Reader(data, *data.content, kernel, start, need_utf8).Run(scalar_root);
}

}  // namespace orbelin
