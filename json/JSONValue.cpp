// The JSON reader: one pass over the bytes with an explicit stack of open containers, so that no
// input, however deep, can exhaust the machine stack, and every read stays inside the bytes.
//
// Nothing is promised after the last byte: a file whose size is a multiple of the page size ends
// where its mapping ends. Every read is checked against the end; reading "the current byte" at
// the end gives 0, which no rule of the grammar accepts, so the end fails like a wrong byte would.
#include "json/JSONValue.h"

#include "os/Utf.h"

#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <utility>

// x86-64 always has SSE2; elsewhere (and on 32-bit x86 without it) eight bytes at a time will do.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define ORBELIN_SSE2
#include <emmintrin.h>
#endif

namespace orbelin {

// The document's bytes and its values, one node each. Nodes are in document order: a container is
// followed by its subtree, and an object's subtree is its members, each a name node and then the
// value's nodes.
struct JSONDocumentData {
  // Eight bytes a value. Fresh memory is most of what reading a large file costs, and no value
  // needs more: a string, number or literal needs its text's place and length, an object or array
  // its count and where its subtree ends.
  struct Node {
    // Strings: the offset of the text. Numbers and literals: the offset of the text. Objects and
    // arrays: the index just past the subtree, so that walking siblings skips it.
    std::uint32_t ref;
    // The kind in the low three bits; above them the text's length in bytes, or for objects and
    // arrays the number of members or elements.
    std::uint32_t info;

    static constexpr std::uint32_t kKindBits = 3;
    static constexpr std::uint32_t kKindMask = (1u << kKindBits) - 1;
    static constexpr std::uint32_t kMaxSize = (std::uint32_t{1} << (32 - kKindBits)) - 1;
    // A string whose escapes are not decoded yet; its length is that of the text as written.
    static constexpr std::uint32_t kEscaped = kKindMask;

    [[nodiscard]] JSONKind Kind() const noexcept {
      const std::uint32_t kind = info & kKindMask;
      return kind == kEscaped ? JSONKind::String : static_cast<JSONKind>(kind);
    }
    [[nodiscard]] std::uint32_t Size() const noexcept { return info >> kKindBits; }
    [[nodiscard]] bool IsContainer() const noexcept {
      return Kind() == JSONKind::Object || Kind() == JSONKind::Array;
    }
  };
  static_assert(sizeof(Node) == 8);
  static_assert(static_cast<unsigned>(JSONKind::Null) < Node::kEscaped);

  // The index just past the value at index, and its subtree.
  [[nodiscard]] std::uint32_t Next(std::uint32_t index) const noexcept {
    const Node& node = nodes[index];
    return node.IsContainer() ? node.ref : index + 1;
  }

  // The text of the string or number at index. A string's escapes are decoded the first time its
  // text is asked for, in place: most strings of a large file are never read, and decoding them
  // all would write to (and so copy) nearly every page of the file's bytes.
  [[nodiscard]] std::string_view TextAt(std::uint32_t index) const noexcept;

  std::unique_ptr<FileContent> content;
  char* bytes = nullptr;  // content's bytes
  // As many as the text can at most need, allocated once and never grown: memory that is never
  // written to is never really taken, so the bound costs nothing beyond the nodes used.
  std::unique_ptr<Node[]> nodes;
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
[[maybe_unused]] inline unsigned CleanPrefix(std::uint64_t word) noexcept {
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
[[maybe_unused]] inline unsigned CountSeparators(std::uint64_t word) noexcept {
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

inline bool IsSeparator(unsigned char c) noexcept {
  return c == ',' || c == ':' || c == '[' || c == '{';
}

// What one look over the whole text finds before parsing: whether it is strict UTF-8, and an upper
// bound of the nodes it can produce. Every value is the root, or follows '[', ',' or ':', and
// every member name follows '{' or ','; separators inside strings only loosen the bound. Both are
// found in the same pass, so the bytes come from memory once for the two.
struct Survey {
  bool utf8 = true;
  std::size_t node_bound = 1;
};

// Checks the UTF-8 of [from, to) one sequence at a time; a sequence may run on past to, up to end.
// Gives where the check stopped (at or past to), or nullptr at an ill-formed sequence.
const unsigned char* CheckUtf8(const unsigned char* from, const unsigned char* to,
                               const unsigned char* end) noexcept {
  while (from < to) {
    if (*from < 0x80) {
      ++from;
      continue;
    }
    const std::size_t length = Utf8SequenceLength(from, end);
    if (length == 0) return nullptr;
    from += length;
  }
  return from;
}

Survey SurveyText(const unsigned char* p, const unsigned char* const end) noexcept {
  Survey survey;
  // Everything before this has passed the UTF-8 check. A sequence that straddles a block is
  // checked whole with the block it starts in, so this can lie a few bytes into the next block.
  const unsigned char* checked = p;
#ifdef ORBELIN_SSE2
  // Sixty-four bytes a step: ASCII throughout is one test, and each separator adds 1 to its lane
  // of a byte counter, which is summed before it could overflow (4 a step, 63 steps).
  constexpr std::size_t kBlock = 64;
  const __m128i comma = _mm_set1_epi8(',');
  const __m128i colon = _mm_set1_epi8(':');
  const __m128i brace = _mm_set1_epi8('{');
  const __m128i case_bit = _mm_set1_epi8(0x20);  // '[' | 0x20 is '{'; no other byte gives it
  const __m128i zero = _mm_setzero_si128();
  const auto separators = [&](__m128i v) {
    return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, comma), _mm_cmpeq_epi8(v, colon)),
                        _mm_cmpeq_epi8(_mm_or_si128(v, case_bit), brace));
  };
  while (static_cast<std::size_t>(end - p) >= kBlock) {
    __m128i counts = zero;
    for (int step = 0; step < 63 && static_cast<std::size_t>(end - p) >= kBlock; ++step) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
      const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
      // Each match is -1 in its lane; subtracting counts it.
      counts = _mm_sub_epi8(counts, separators(a));
      counts = _mm_sub_epi8(counts, separators(b));
      counts = _mm_sub_epi8(counts, separators(c));
      counts = _mm_sub_epi8(counts, separators(d));
      const __m128i any = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
      if (_mm_movemask_epi8(any) != 0 && checked < p + kBlock) {
        // One bit for each byte from 0x80 up; only where one starts a sequence is there work.
        const auto bits = [](__m128i v) {
          return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v)));
        };
        std::uint64_t high = bits(a) | bits(b) << 16 | bits(c) << 32 | bits(d) << 48;
        if (checked > p) high &= ~std::uint64_t{0} << (checked - p);  // straddled in, checked
        while (high != 0) {
          const unsigned char* const lead = p + std::countr_zero(high);
          const std::size_t length = Utf8SequenceLength(lead, end);
          if (length == 0) {
            survey.utf8 = false;
            checked = end;  // the verdict is in; the count goes on
            break;
          }
          checked = lead + length;
          const auto done = static_cast<std::size_t>(checked - p);
          high = done >= kBlock ? 0 : high & (~std::uint64_t{0} << done);
        }
      }
      p += kBlock;
    }
    const __m128i sums = _mm_sad_epu8(counts, zero);
    survey.node_bound += static_cast<std::uint32_t>(_mm_cvtsi128_si32(sums)) +
                         static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
#else
  while (end - p >= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    survey.node_bound += CountSeparators(word);
    if ((word & kHighBits) != 0 && checked < p + 8) {
      checked = CheckUtf8(checked > p ? checked : p, p + 8, end);
      if (checked == nullptr) {
        survey.utf8 = false;
        checked = end;  // the verdict is in; the count goes on
      }
    }
    p += 8;
  }
#endif
  for (const unsigned char* q = p; q != end; ++q) {
    if (IsSeparator(*q)) ++survey.node_bound;
  }
  if (checked < end && CheckUtf8(checked > p ? checked : p, end, end) == nullptr) {
    survey.utf8 = false;
  }
  return survey;
}

// The number of bytes from p, before end, that a string can take as they are: up to the first
// '"', '\\' or control character.
inline std::size_t CleanRun(const unsigned char* const p, const unsigned char* const end) noexcept {
  const unsigned char* q = p;
#ifdef ORBELIN_SSE2
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i control_max = _mm_set1_epi8(0x1F);
  while (end - q >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    // max(v, 0x1F) == 0x1F exactly for the bytes 0x00 to 0x1F, compared unsigned.
    const __m128i hits =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)),
                     _mm_cmpeq_epi8(_mm_max_epu8(v, control_max), control_max));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    if (mask != 0) {
      return static_cast<std::size_t>(q - p) + static_cast<unsigned>(std::countr_zero(mask));
    }
    q += 16;
  }
#else
  while (end - q >= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, q, sizeof word);
    const unsigned clean = CleanPrefix(word);
    q += clean;
    if (clean != 8) break;
  }
#endif
  while (q != end && *q != '"' && *q != '\\' && *q >= 0x20) ++q;
  return static_cast<std::size_t>(q - p);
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

// Reads four hex digits; the caller has made sure that four bytes are there.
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

// Decodes the escapes of a string's text, which the reader has checked, in place: the decoded form
// is never longer than the escaped one, so it is written behind the read position. Gives the
// decoded length.
std::size_t DecodeEscapes(unsigned char* const text, std::size_t length) noexcept {
  const unsigned char* p = text;
  const unsigned char* const end = text + length;
  unsigned char* out = text;
  while (p != end) {
    const std::size_t clean = CleanRun(p, end);
    if (clean != 0) {
      std::memmove(out, p, clean);  // the two may overlap: out trails p
      out += clean;
      p += clean;
      continue;
    }
    // Only a backslash can stop the run here: the reader let no quote or control character in.
    const unsigned char escape = p[1];
    p += 2;
    switch (escape) {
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
        (void)ReadHex4(p, cp);
        p += 4;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          // A high surrogate takes the low one right after it; without one it stands alone and
          // whatever follows is read as usual.
          std::uint32_t low = 0;
          if (end - p >= 6 && p[0] == '\\' && p[1] == 'u' && ReadHex4(p + 2, low) &&
              low >= 0xDC00 && low <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            p += 6;
          } else {
            cp = 0xFFFD;
          }
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
          cp = 0xFFFD;
        }
        out = EncodeUtf8(out, static_cast<char32_t>(cp));
        break;
      }
      default:  // '"', '\\' and '/' stand for themselves
        *out++ = escape;
        break;
    }
  }
  return static_cast<std::size_t>(out - text);
}

class Reader {
 public:
  Reader(JSONDocumentData& data, unsigned char* base, std::size_t size, std::size_t start) noexcept
      : base_(base), p_(base + start), end_(base + size), data_(data) {}

  // Reads one value and the blanks after it. With scalar_root false, anything but an object or an
  // array at the top fails at once. node_bound is at least the number of nodes the text can give.
  bool Run(bool scalar_root, std::size_t node_bound) {
    SkipBlanks();
    if (!scalar_root && Current() != '{' && Current() != '[') return false;
    data_.nodes = std::make_unique_for_overwrite<Node[]>(node_bound);
    nodes_ = data_.nodes.get();

    // The node indices of the open containers, innermost last.
    std::array<std::uint32_t, JSONDocument::kMaxDepth> open{};
    std::size_t depth = 0;
    for (;;) {
      // A value starts here, blanks already skipped.
      const unsigned char c = Current();
      if (c == '"') {
        if (!ReadString()) return false;
      } else if (c == '{' || c == '[') {
        if (depth == open.size()) return false;
        const JSONKind kind = c == '{' ? JSONKind::Object : JSONKind::Array;
        open[depth++] = Open(kind);
        ++p_;
        SkipBlanks();
        if (Current() == static_cast<unsigned char>(c == '{' ? '}' : ']')) {
          ++p_;
          Close(open[--depth]);
        } else {
          if (kind == JSONKind::Object && !ReadName()) return false;
          continue;
        }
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
        const unsigned char next = Current();
        if (next == ',') {
          ++p_;
          SkipBlanks();
          if (in_object && !ReadName()) return false;
          break;
        }
        if (next != static_cast<unsigned char>(in_object ? '}' : ']')) return false;
        ++p_;
        Close(top);
        --depth;
      }
    }
  }

 private:
  // The byte at the read position; 0 at the end, which no rule accepts.
  [[nodiscard]] unsigned char Current() const noexcept { return p_ != end_ ? *p_ : 0; }

  // A node for a string, number or literal. Fails only for a text too long to record.
  bool PushText(JSONKind kind, const unsigned char* text, std::size_t length) noexcept {
    if (length > Node::kMaxSize) return false;
    nodes_[count_++] = Node{
        static_cast<std::uint32_t>(text - base_),
        static_cast<std::uint32_t>(length << Node::kKindBits) | static_cast<std::uint32_t>(kind)};
    return true;
  }

  // A node for an object or an array, which Close completes.
  std::uint32_t Open(JSONKind kind) noexcept {
    const auto index = static_cast<std::uint32_t>(count_);
    nodes_[count_++] = Node{0, static_cast<std::uint32_t>(kind)};
    return index;
  }

  void Close(std::uint32_t container) noexcept {
    nodes_[container].ref = static_cast<std::uint32_t>(count_);
  }

  void SkipBlanks() noexcept {
    // Compact text, as browsers write it, has none: one test settles that.
    while (p_ != end_ && *p_ <= ' ' && IsBlank(*p_)) ++p_;
  }

  // A member's name, the colon and the blanks up to its value.
  bool ReadName() {
    if (Current() != '"' || !ReadString()) return false;
    if (Current() != ':') {
      SkipBlanks();
      if (Current() != ':') return false;
    }
    ++p_;
    SkipBlanks();
    return true;
  }

  bool ReadLiteral(std::string_view word, JSONKind kind) noexcept {
    if (static_cast<std::size_t>(end_ - p_) < word.size() ||
        std::memcmp(p_, word.data(), word.size()) != 0) {
      return false;
    }
    const unsigned char* const text = p_;
    p_ += word.size();
    return PushText(kind, text, word.size());
  }

  void SkipDigits() noexcept {
    while (p_ != end_ && IsDigit(*p_)) ++p_;
  }

  bool ReadNumber() noexcept {
    const unsigned char* const text = p_;
    if (*p_ == '-') ++p_;
    if (Current() == '0') {
      ++p_;
    } else if (IsDigit(Current())) {
      SkipDigits();
    } else {
      return false;
    }
    if (Current() == '.') {
      ++p_;
      if (!IsDigit(Current())) return false;
      SkipDigits();
    }
    if (Current() == 'e' || Current() == 'E') {
      ++p_;
      if (Current() == '+' || Current() == '-') ++p_;
      if (!IsDigit(Current())) return false;
      SkipDigits();
    }
    // Whatever follows is judged by the caller: "01" ends after "0" and then fails there.
    return PushText(JSONKind::Number, text, static_cast<std::size_t>(p_ - text));
  }

  // A string from its opening quote. Its text stays where it is; escapes are only checked here
  // and decoded when the text is read (TextAt).
  bool ReadString() {
    ++p_;
    unsigned char* const text = p_;
    p_ += CleanRun(p_, end_);
    if (p_ == end_) return false;
    if (*p_ == '"') {
      ++p_;
      return PushText(JSONKind::String, text, static_cast<std::size_t>(p_ - 1 - text));
    }
    for (;;) {
      if (*p_ != '\\') return false;  // a raw control character
      if (end_ - p_ < 2) return false;
      const unsigned char escape = p_[1];
      p_ += 2;
      switch (escape) {
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
          break;
        case 'u': {
          std::uint32_t cp = 0;
          if (end_ - p_ < 4 || !ReadHex4(p_, cp)) return false;
          p_ += 4;
          break;
        }
        default:
          return false;
      }
      p_ += CleanRun(p_, end_);
      if (p_ == end_) return false;
      if (*p_ == '"') break;
    }
    ++p_;
    const auto length = static_cast<std::size_t>(p_ - 1 - text);
    if (length > Node::kMaxSize) return false;
    nodes_[count_++] = Node{static_cast<std::uint32_t>(text - base_),
                            static_cast<std::uint32_t>(length << Node::kKindBits) | Node::kEscaped};
    return true;
  }

  unsigned char* const base_;
  unsigned char* p_;
  const unsigned char* const end_;
  JSONDocumentData& data_;
  Node* nodes_ = nullptr;
  std::size_t count_ = 0;
};

// Reads the content from start on into data, whose content it becomes; false when the text is not
// a document. survey is the content's from start on.
bool Read(JSONDocumentData& data, std::unique_ptr<FileContent> content, std::size_t start,
          const Survey& survey, bool scalar_root) {
  auto* const base = reinterpret_cast<unsigned char*>(content->data());
  const std::size_t size = content->size();
  data.bytes = content->data();
  data.content = std::move(content);
  if (start > size || size > kMaxBytes) return false;
  return Reader(data, base, size, start).Run(scalar_root, survey.node_bound);
}

Survey SurveyFrom(const FileContent& content, std::size_t start) noexcept {
  if (start > content.size()) return {};
  const auto* const base = reinterpret_cast<const unsigned char*>(content.view().data());
  return SurveyText(base + start, base + content.size());
}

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

JSONKind JSONValue::Kind() const noexcept {
  return doc_ ? doc_->nodes[index_].Kind() : JSONKind::Null;
}

std::string_view JSONDocumentData::TextAt(std::uint32_t index) const noexcept {
  Node& node = nodes[index];
  if ((node.info & Node::kKindMask) == Node::kEscaped) {
    const std::size_t length =
        DecodeEscapes(reinterpret_cast<unsigned char*>(bytes + node.ref), node.Size());
    node.info = static_cast<std::uint32_t>(length << Node::kKindBits) |
                static_cast<std::uint32_t>(JSONKind::String);
  }
  return {bytes + node.ref, node.Size()};
}

std::string_view JSONValue::Text() const noexcept {
  if (!doc_) return {};
  if (doc_->nodes[index_].IsContainer()) return {};
  return doc_->TextAt(index_);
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

std::string_view JSONValue::Member::Name() const noexcept { return doc_->TextAt(key_); }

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
  auto content = std::make_unique<ExactCopy>(bytes);
  bytes = std::string();
  const Survey survey = SurveyFrom(*content, start);
  JSONDocument document;
  document.data_.reset(new JSONDocumentData);
  if (!Read(*document.data_, std::move(content), start, survey, false)) document.data_.reset();
  return document;
}

std::optional<JSONDocument> JSONDocument::ParseUtf8(std::unique_ptr<FileContent> content,
                                                    std::size_t start) {
  const Survey survey = SurveyFrom(*content, start);
  if (!survey.utf8) return std::nullopt;
  JSONDocument document;
  document.data_.reset(new JSONDocumentData);
  if (!Read(*document.data_, std::move(content), start, survey, false)) document.data_.reset();
  return document;
}

bool JSONDocument::IsValidJSON(std::string_view text) {
  // Strings are decoded in place, so the reader works on a copy.
  auto content = std::make_unique<ExactCopy>(text);
  const Survey survey = SurveyFrom(*content, 0);
  JSONDocumentData data;
  return Read(data, std::move(content), 0, survey, true);
}

JSONValue JSONDocument::Root() const noexcept {
  return data_ ? JSONValue(data_.get(), 0) : JSONValue();
}

}  // namespace orbelin
