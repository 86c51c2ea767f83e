// The JSON reader: one pass over the bytes with an explicit stack of open containers, so that no
// input, however deep, can exhaust the machine stack, and every read stays inside the buffer.
//
// Reads rely on the NUL that std::string keeps after its last byte: no byte the grammar expects at
// any point is NUL, so a scan reaching the end stops on a mismatch without a separate length test,
// and the end is then told apart from a NUL inside the text by comparing positions.
#include "json/JSONValue.h"

#include "os/Utf.h"

#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <utility>

namespace orbelin {

// The document's bytes and its values, one node each. Nodes are in document order: a container is
// followed by its subtree, and an object's subtree is its members, each a name node and then the
// value's nodes.
struct JSONDocumentData {
  // Eight bytes a value. Fresh memory is most of what reading a large file costs, and no value
  // needs more: a string, number or literal needs its text's place and length, an object or array
  // its count and where its subtree ends.
  struct Node {
    // Strings: the offset of the decoded text. Numbers and literals: the offset of the text.
    // Objects and arrays: the index just past the subtree, so that walking siblings skips it.
    std::uint32_t ref;
    // The kind in the low three bits; above them the text's length in bytes, or for objects and
    // arrays the number of members or elements.
    std::uint32_t info;

    static constexpr std::uint32_t kKindBits = 3;
    static constexpr std::uint32_t kMaxSize = (std::uint32_t{1} << (32 - kKindBits)) - 1;

    [[nodiscard]] JSONKind Kind() const noexcept {
      return static_cast<JSONKind>(info & ((1u << kKindBits) - 1));
    }
    [[nodiscard]] std::uint32_t Size() const noexcept { return info >> kKindBits; }
    [[nodiscard]] bool IsContainer() const noexcept {
      return Kind() == JSONKind::Object || Kind() == JSONKind::Array;
    }
  };
  static_assert(sizeof(Node) == 8);
  static_assert(static_cast<unsigned>(JSONKind::Null) < (1u << Node::kKindBits));

  // The index just past the value at index, and its subtree.
  [[nodiscard]] std::uint32_t Next(std::uint32_t index) const noexcept {
    const Node& node = nodes[index];
    return node.IsContainer() ? node.ref : index + 1;
  }

  std::string bytes;
  std::vector<Node> nodes;
};

namespace {

// Offsets and node indices are 32-bit to keep nodes small; longer texts are not read. A single
// string or number of 512 MiB or more, or a container of 2^29 values or more, is refused too.
constexpr std::size_t kMaxBytes = std::numeric_limits<std::uint32_t>::max();
using Node = JSONDocumentData::Node;

constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// How many bytes of the word, in memory order, come before its first '"', '\\' or control
// character; 8 when it has none. The borrow tricks used can mark bytes after the first hit
// wrongly, but never miss a hit nor mark a byte before it, so the lowest mark is exact. Where the
// lowest bits are not the first bytes in memory, a hit gives 0 and the caller steps byte by byte.
inline unsigned CleanPrefix(std::uint64_t word) noexcept {
  const std::uint64_t quote = word ^ (kOnes * '"');
  const std::uint64_t backslash = word ^ (kOnes * '\\');
  const std::uint64_t hits = (((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash) |
                              ((word - kOnes * 0x20) & ~word)) &
                             kHighBits;
  if (hits == 0) return 8;
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<unsigned>(std::countr_zero(hits)) >> 3;
  } else {
    return 0;
  }
}

// The number of bytes of the word that are ',', ':', '[' or '{'. Exact per byte: a byte is zero
// after the XOR exactly when adding 0x7F to its low seven bits leaves its high bit clear.
inline unsigned CountSeparators(std::uint64_t word) noexcept {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
  std::uint64_t nonzero_all = kHighBits;
  for (const std::uint64_t c :
       {std::uint64_t{','}, std::uint64_t{':'}, std::uint64_t{'['}, std::uint64_t{'{'}}) {
    const std::uint64_t x = word ^ (kOnes * c);
    nonzero_all &= ((x & kLow7) + kLow7) | x;
  }
  const std::uint64_t matches = (~nonzero_all & kHighBits) >> 7;  // one bit per matching byte
  return static_cast<unsigned>((matches * kOnes) >> 56);
}

// An upper bound of the nodes a text can produce: every value is the root, or follows '[', ','
// or ':', and every member name follows '{' or ','. Separators inside strings only loosen it.
// Knowing it lets the nodes take one allocation that never grows, rather than a doubling vector
// that would touch up to twice the memory and copy everything it had.
std::size_t NodeBound(const unsigned char* p, const unsigned char* end) noexcept {
  std::size_t count = 1;
  while (end - p >= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    count += CountSeparators(word);
    p += 8;
  }
  for (; p != end; ++p) {
    if (*p == ',' || *p == ':' || *p == '[' || *p == '{') ++count;
  }
  return count;
}

inline bool IsBlank(unsigned char c) noexcept {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

inline bool IsDigit(unsigned char c) noexcept { return c >= '0' && c <= '9'; }

inline int HexValue(unsigned char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads four hex digits one at a time, so that a NUL (the end) stops it before reading further.
inline bool ReadHex4(const unsigned char* p, std::uint32_t& value) noexcept {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    const int digit = HexValue(p[i]);
    if (digit < 0) return false;
    v = (v << 4) | static_cast<std::uint32_t>(digit);
  }
  value = v;
  return true;
}

class Reader {
 public:
  Reader(JSONDocumentData& data, std::size_t start) noexcept
      : base_(reinterpret_cast<unsigned char*>(data.bytes.data())),
        p_(base_ + start),
        end_(base_ + data.bytes.size()),
        nodes_(data.nodes) {}

  // Reads one value and the blanks after it. With scalar_root false, anything but an object or an
  // array at the top fails at once.
  bool Run(bool scalar_root) {
    SkipBlanks();
    if (!scalar_root && *p_ != '{' && *p_ != '[') return false;
    nodes_.reserve(NodeBound(p_, end_));

    // The node indices of the open containers, innermost last.
    std::array<std::uint32_t, JSONDocument::kMaxDepth> open{};
    std::size_t depth = 0;
    for (;;) {
      // A value starts here, blanks already skipped.
      const unsigned char c = *p_;
      if (c == '{' || c == '[') {
        if (depth == open.size()) return false;
        const JSONKind kind = c == '{' ? JSONKind::Object : JSONKind::Array;
        open[depth++] = Open(kind);
        ++p_;
        SkipBlanks();
        if (*p_ == static_cast<unsigned char>(c == '{' ? '}' : ']')) {
          ++p_;
          Close(open[--depth]);
        } else {
          if (kind == JSONKind::Object && !ReadName()) return false;
          continue;
        }
      } else if (c == '"') {
        if (!ReadString()) return false;
      } else if (c == '-' || IsDigit(c)) {
        if (!ReadNumber()) return false;
      } else if (c == 't') {
        if (!ReadLiteral("true", JSONKind::True)) return false;
      } else if (c == 'f') {
        if (!ReadLiteral("false", JSONKind::False)) return false;
      } else if (c == 'n') {
        if (!ReadLiteral("null", JSONKind::Null)) return false;
      } else {
        return false;
      }

      // A value just ended: close the containers that end with it, then move to the next value.
      for (;;) {
        if (depth == 0) {
          SkipBlanks();
          return p_ == end_;
        }
        const std::uint32_t top = open[depth - 1];
        Node& container = nodes_[top];
        if (container.Size() == Node::kMaxSize) return false;
        container.info += 1u << Node::kKindBits;
        const bool in_object = container.Kind() == JSONKind::Object;
        SkipBlanks();
        if (*p_ == ',') {
          ++p_;
          SkipBlanks();
          if (in_object && !ReadName()) return false;
          break;
        }
        if (*p_ != static_cast<unsigned char>(in_object ? '}' : ']')) return false;
        ++p_;
        Close(top);
        --depth;
      }
    }
  }

 private:
  // A node for a string, number or literal. Fails only for a text too long to record.
  bool PushText(JSONKind kind, const unsigned char* text, std::size_t length) {
    if (length > Node::kMaxSize) return false;
    nodes_.push_back(Node{
        static_cast<std::uint32_t>(text - base_),
        static_cast<std::uint32_t>(length << Node::kKindBits) | static_cast<std::uint32_t>(kind)});
    return true;
  }

  // A node for an object or an array, which Close completes.
  std::uint32_t Open(JSONKind kind) {
    const auto index = static_cast<std::uint32_t>(nodes_.size());
    nodes_.push_back(Node{0, static_cast<std::uint32_t>(kind)});
    return index;
  }

  void Close(std::uint32_t container) noexcept {
    nodes_[container].ref = static_cast<std::uint32_t>(nodes_.size());
  }

  void SkipBlanks() noexcept {
    while (IsBlank(*p_)) ++p_;
  }

  // A member's name, the colon and the blanks up to its value.
  bool ReadName() {
    if (*p_ != '"' || !ReadString()) return false;
    SkipBlanks();
    if (*p_ != ':') return false;
    ++p_;
    SkipBlanks();
    return true;
  }

  bool ReadLiteral(std::string_view word, JSONKind kind) {
    const unsigned char* const text = p_;
    // Byte by byte: a shorter rest of the text ends in the NUL, which stops the comparison.
    for (const char expected : word) {
      if (*p_ != static_cast<unsigned char>(expected)) return false;
      ++p_;
    }
    return PushText(kind, text, word.size());
  }

  bool ReadNumber() {
    const unsigned char* const text = p_;
    if (*p_ == '-') ++p_;
    if (*p_ == '0') {
      ++p_;
    } else if (IsDigit(*p_)) {
      while (IsDigit(*p_)) ++p_;
    } else {
      return false;
    }
    if (*p_ == '.') {
      ++p_;
      if (!IsDigit(*p_)) return false;
      while (IsDigit(*p_)) ++p_;
    }
    if (*p_ == 'e' || *p_ == 'E') {
      ++p_;
      if (*p_ == '+' || *p_ == '-') ++p_;
      if (!IsDigit(*p_)) return false;
      while (IsDigit(*p_)) ++p_;
    }
    // Whatever follows is judged by the caller: "01" ends after "0" and then fails there.
    return PushText(JSONKind::Number, text, static_cast<std::size_t>(p_ - text));
  }

  // A string from its opening quote. Text without escapes stays where it is; the first escape
  // switches to decoding in place, which writes behind the read position because no decoded form
  // is longer than its escape.
  bool ReadString() {
    ++p_;
    unsigned char* const text = p_;
    for (;;) {
      if (end_ - p_ >= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, p_, sizeof word);
        const unsigned clean = CleanPrefix(word);
        p_ += clean;
        if (clean == 8) continue;
      }
      const unsigned char c = *p_;
      if (c == '"') {
        ++p_;
        return PushText(JSONKind::String, text, static_cast<std::size_t>(p_ - 1 - text));
      }
      if (c == '\\') break;
      if (c < 0x20) return false;  // a raw control character, or the end
      ++p_;
    }

    unsigned char* out = p_;
    for (;;) {
      if (end_ - p_ >= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, p_, sizeof word);
        const unsigned clean = CleanPrefix(word);
        if (clean == 8) {
          // The whole word was loaded before the store, so writing it over bytes already read
          // does no harm. A partial word is copied byte by byte instead: storing all eight would
          // overwrite bytes not read yet.
          std::memcpy(out, &word, sizeof word);
          p_ += 8;
          out += 8;
          continue;
        }
        for (unsigned i = 0; i < clean; ++i) *out++ = *p_++;
      }
      const unsigned char c = *p_;
      if (c == '"') break;
      if (c < 0x20) return false;
      if (c != '\\') {
        *out++ = c;
        ++p_;
        continue;
      }
      const unsigned char escape = p_[1];  // the NUL when the backslash is the last byte
      p_ += 2;
      switch (escape) {
        case '"':
        case '\\':
        case '/':
          *out++ = escape;
          break;
        case 'b':
          *out++ = '\b';
          break;
        case 'f':
          *out++ = '\f';
          break;
        case 'n':
          *out++ = '\n';
          break;
        case 'r':
          *out++ = '\r';
          break;
        case 't':
          *out++ = '\t';
          break;
        case 'u': {
          std::uint32_t cp = 0;
          if (!ReadHex4(p_, cp)) return false;
          p_ += 4;
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            // A high surrogate takes the low one right after it; without one it stands alone and
            // whatever follows is read as usual.
            std::uint32_t low = 0;
            if (p_[0] == '\\' && p_[1] == 'u' && ReadHex4(p_ + 2, low) && low >= 0xDC00 &&
                low <= 0xDFFF) {
              cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
              p_ += 6;
            } else {
              cp = 0xFFFD;
            }
          } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            cp = 0xFFFD;
          }
          out = EncodeUtf8(out, static_cast<char32_t>(cp));
          break;
        }
        default:
          return false;
      }
    }
    ++p_;
    return PushText(JSONKind::String, text, static_cast<std::size_t>(out - text));
  }

  unsigned char* const base_;
  unsigned char* p_;
  const unsigned char* const end_;
  std::vector<Node>& nodes_;
};

bool Read(JSONDocumentData& data, std::size_t start, bool scalar_root) {
  if (start > data.bytes.size() || data.bytes.size() > kMaxBytes) return false;
  return Reader(data, start).Run(scalar_root);
}

}  // namespace

JSONKind JSONValue::Kind() const noexcept {
  return doc_ ? doc_->nodes[index_].Kind() : JSONKind::Null;
}

std::string_view JSONValue::Text() const noexcept {
  if (!doc_) return {};
  const Node& node = doc_->nodes[index_];
  if (node.IsContainer()) return {};
  return {doc_->bytes.data() + node.ref, node.Size()};
}

std::size_t JSONValue::Count() const noexcept {
  if (!doc_) return 0;
  const Node& node = doc_->nodes[index_];
  return node.IsContainer() ? node.Size() : 0;
}

JSONValue::MemberRange JSONValue::Members() const noexcept {
  if (!IsObject()) return {nullptr, 0, 0};
  return {doc_, index_ + 1, doc_->nodes[index_].ref};
}

JSONValue::ElementRange JSONValue::Elements() const noexcept {
  if (!IsArray()) return {nullptr, 0, 0};
  return {doc_, index_ + 1, doc_->nodes[index_].ref};
}

JSONValue::MemberIterator JSONValue::MemberRange::begin() const noexcept { return {doc, first}; }
JSONValue::MemberIterator JSONValue::MemberRange::end() const noexcept { return {doc, last}; }
JSONValue::ElementIterator JSONValue::ElementRange::begin() const noexcept { return {doc, first}; }
JSONValue::ElementIterator JSONValue::ElementRange::end() const noexcept { return {doc, last}; }

std::string_view JSONValue::Member::Name() const noexcept {
  const Node& node = doc_->nodes[key_];
  return {doc_->bytes.data() + node.ref, node.Size()};
}

JSONValue JSONValue::Member::Value() const noexcept { return {doc_, key_ + 1}; }

JSONValue::MemberIterator& JSONValue::MemberIterator::operator++() noexcept {
  index_ = doc_->Next(index_ + 1);  // past the value that follows the name
  return *this;
}

JSONValue::ElementIterator& JSONValue::ElementIterator::operator++() noexcept {
  index_ = doc_->Next(index_);
  return *this;
}

JSONDocument::JSONDocument(JSONDocument&&) noexcept = default;
JSONDocument& JSONDocument::operator=(JSONDocument&&) noexcept = default;
JSONDocument::~JSONDocument() = default;

void JSONDocument::DataDeleter::operator()(JSONDocumentData* data) const noexcept { delete data; }

JSONDocument JSONDocument::Parse(std::string bytes, std::size_t start) {
  JSONDocument document;
  document.data_.reset(new JSONDocumentData{std::move(bytes), {}});
  if (!Read(*document.data_, start, false)) document.data_.reset();
  return document;
}

bool JSONDocument::IsValidJSON(std::string_view text) {
  // Strings are decoded in place, so the reader works on a copy.
  JSONDocumentData data;
  data.bytes.assign(text);
  return Read(data, 0, true);
}

JSONValue JSONDocument::Root() const noexcept {
  return data_ ? JSONValue(data_.get(), 0) : JSONValue();
}

}  // namespace orbelin
