// The JSON reader: one pass over the bytes, 64 at a time. Each block is first described by bit
// masks (quotes, backslashes, what lies inside strings, where tokens start), which also check the
// UTF-8, the characters allowed in strings and the escapes; then the token starts alone are walked
// with an explicit stack of open containers, so that no input, however deep, can exhaust the
// machine stack. Bytes inside strings are never visited one by one.
//
// Nothing is promised after the last byte: a file whose size is a multiple of the page size ends
// where its mapping ends. The last, partial block is described from a copy padded with blanks, and
// every token is read against the real end.
#include "json/JSONValue.h"

#include "os/Utf.h"

#include <array>
#include <bit>
#include <cstring>
#include <deque>
#include <limits>
#include <utility>

// x86-64 always has SSE2; elsewhere (and on 32-bit x86 without it) the masks are built a byte at a
// time, which is slower but gives the same bits.
#if !defined(ORBELIN_NO_SIMD) && \
    (defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2))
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
    // Strings: the offset of the text as written. Numbers and literals: the offset of the text.
    // Objects and arrays: the index just past the subtree, so that walking siblings skips it.
    // Decoded strings: the index of their text in `decoded`.
    std::uint32_t ref;
    // The kind in the low three bits; above them the text's length in bytes, or for objects and
    // arrays the number of members or elements.
    std::uint32_t info;

    static constexpr std::uint32_t kKindBits = 3;
    static constexpr std::uint32_t kKindMask = (1u << kKindBits) - 1;
    static constexpr std::uint32_t kMaxSize = (std::uint32_t{1} << (32 - kKindBits)) - 1;
    // A string whose escapes have been decoded into `decoded`; its length is the decoded one.
    static constexpr std::uint32_t kDecoded = kKindMask;

    [[nodiscard]] JSONKind Kind() const noexcept {
      const std::uint32_t kind = info & kKindMask;
      return kind == kDecoded ? JSONKind::String : static_cast<JSONKind>(kind);
    }
    [[nodiscard]] std::uint32_t Size() const noexcept { return info >> kKindBits; }
    [[nodiscard]] bool IsContainer() const noexcept {
      return Kind() == JSONKind::Object || Kind() == JSONKind::Array;
    }
  };
  static_assert(sizeof(Node) == 8);
  static_assert(static_cast<unsigned>(JSONKind::Null) < Node::kDecoded);

  // The index just past the value at index, and its subtree.
  [[nodiscard]] std::uint32_t Next(std::uint32_t index) const noexcept {
    const Node& node = nodes[index];
    return node.IsContainer() ? node.ref : index + 1;
  }

  // The text of the string or number at index. A string's escapes are decoded the first time its
  // text is asked for, into memory of the document's own: most strings of a large file are never
  // read, and the file's bytes are never written to.
  [[nodiscard]] std::string_view TextAt(std::uint32_t index) const;

  std::unique_ptr<FileContent> content;
  const char* bytes = nullptr;  // content's bytes
  std::unique_ptr<Node[]> nodes;
  // The decoded texts of the strings read so far that hold escapes. A deque, so that texts already
  // handed out stay where they are.
  mutable std::deque<std::string> decoded;
};

namespace {

// Offsets and node indices are 32-bit to keep nodes small; longer texts are not read. A single
// string or number of 512 MiB or more, or a container of 2^29 values or more, is refused too.
constexpr std::size_t kMaxBytes = std::numeric_limits<std::uint32_t>::max();
using Node = JSONDocumentData::Node;

constexpr std::size_t kBlock = 64;
constexpr std::uint64_t kEvenBits = 0x5555555555555555u;
constexpr std::uint64_t kOddBits = ~kEvenBits;

inline bool IsBlank(unsigned char c) noexcept {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}
inline bool IsOperator(unsigned char c) noexcept {
  return c == '{' || c == '}' || c == '[' || c == ']' || c == ',' || c == ':';
}
inline bool IsDigit(unsigned char c) noexcept { return c >= '0' && c <= '9'; }

inline int HexValue(unsigned char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The letters that may follow a backslash in a string.
inline bool IsEscapeLetter(unsigned char c) noexcept {
  switch (c) {
    case '"':
    case '\\':
    case '/':
    case 'b':
    case 'f':
    case 'n':
    case 'r':
    case 't':
    case 'u':
      return true;
    default:
      return false;
  }
}

// One block's bytes, and the masks of the bytes of a kind: bit i stands for byte i.
#ifdef ORBELIN_SSE2
class Chunk {
 public:
  explicit Chunk(const unsigned char* p) noexcept
      : v_{_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
           _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)),
           _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32)),
           _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48))} {}

  [[nodiscard]] std::uint64_t Equal(char c) const noexcept {
    const __m128i x = _mm_set1_epi8(c);
    return Bits([x](__m128i v) { return _mm_cmpeq_epi8(v, x); });
  }
  [[nodiscard]] std::uint64_t High() const noexcept {
    return Bits([](__m128i v) { return v; });
  }
  [[nodiscard]] bool AnyHigh() const noexcept {
    return _mm_movemask_epi8(
               _mm_or_si128(_mm_or_si128(v_[0], v_[1]), _mm_or_si128(v_[2], v_[3]))) != 0;
  }
  // Bytes 0x00 to 0x1F: max(v, 0x1F) is 0x1F exactly for them, compared unsigned.
  [[nodiscard]] std::uint64_t Control() const noexcept {
    const __m128i top = _mm_set1_epi8(0x1F);
    return Bits([top](__m128i v) { return _mm_cmpeq_epi8(_mm_max_epu8(v, top), top); });
  }
  // Any quote, backslash or control character.
  [[nodiscard]] bool AnySpecial() const noexcept {
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i top = _mm_set1_epi8(0x1F);
    __m128i any = _mm_setzero_si128();
    for (const __m128i v : v_) {
      any = _mm_or_si128(
          any, _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)),
                            _mm_cmpeq_epi8(_mm_max_epu8(v, top), top)));
    }
    return _mm_movemask_epi8(any) != 0;
  }
  // Tab, LF and CR: the control characters that are blanks.
  [[nodiscard]] std::uint64_t ControlBlanks() const noexcept {
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    return Bits([=](__m128i v) {
      return _mm_or_si128(_mm_cmpeq_epi8(v, tab),
                          _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)));
    });
  }
  // '{', '}', '[', ']', ',' and ':'. '[' | 0x20 is '{' and ']' | 0x20 is '}'; no other byte gives
  // either.
  [[nodiscard]] std::uint64_t Operators() const noexcept {
    const __m128i case_bit = _mm_set1_epi8(0x20);
    const __m128i open = _mm_set1_epi8('{');
    const __m128i close = _mm_set1_epi8('}');
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i colon = _mm_set1_epi8(':');
    return Bits([=](__m128i v) {
      const __m128i folded = _mm_or_si128(v, case_bit);
      return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(folded, open), _mm_cmpeq_epi8(folded, close)),
                          _mm_or_si128(_mm_cmpeq_epi8(v, comma), _mm_cmpeq_epi8(v, colon)));
    });
  }

  [[nodiscard]] __m128i Vector(std::size_t i) const noexcept { return v_[i]; }

 private:
  template <class Test>
  [[nodiscard]] std::uint64_t Bits(Test test) const noexcept {
    const auto bits = [](__m128i v) {
      return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v)));
    };
    return bits(test(v_[0])) | bits(test(v_[1])) << 16 | bits(test(v_[2])) << 32 |
           bits(test(v_[3])) << 48;
  }
  __m128i v_[4];  // NOLINT(cppcoreguidelines-avoid-c-arrays)
};
#else
class Chunk {
 public:
  explicit Chunk(const unsigned char* p) noexcept : p_(p) {}

  [[nodiscard]] std::uint64_t Equal(char c) const noexcept {
    return Bits([c](unsigned char b) { return b == static_cast<unsigned char>(c); });
  }
  [[nodiscard]] std::uint64_t High() const noexcept {
    return Bits([](unsigned char b) { return b >= 0x80; });
  }
  [[nodiscard]] bool AnyHigh() const noexcept { return High() != 0; }
  [[nodiscard]] std::uint64_t Control() const noexcept {
    return Bits([](unsigned char b) { return b < 0x20; });
  }
  [[nodiscard]] bool AnySpecial() const noexcept {
    return Bits([](unsigned char b) { return b == '"' || b == '\\' || b < 0x20; }) != 0;
  }
  [[nodiscard]] std::uint64_t ControlBlanks() const noexcept {
    return Bits([](unsigned char b) { return b == '\t' || b == '\n' || b == '\r'; });
  }
  [[nodiscard]] std::uint64_t Operators() const noexcept { return Bits(IsOperator); }

 private:
  template <class Test>
  [[nodiscard]] std::uint64_t Bits(Test test) const noexcept {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < kBlock; ++i) {
      if (test(p_[i])) bits |= std::uint64_t{1} << i;
    }
    return bits;
  }
  const unsigned char* p_;
};
#endif

#ifdef ORBELIN_SSE2
// Checks UTF-8 sixteen bytes at a time with no branch on the text: each byte is judged by itself
// and by the three before it, so a sequence may run on from one block into the next.
class Utf8Check {
 public:
  // False when the block holds an ill-formed sequence, or ends one the block before began wrongly.
  bool Block(const Chunk& chunk) noexcept {
    if (!pending_ && !chunk.AnyHigh()) return true;
    __m128i faults = _mm_setzero_si128();
    __m128i before = prev_;
    for (std::size_t i = 0; i < 4; ++i) {
      const __m128i v = chunk.Vector(i);
      faults = _mm_or_si128(faults, Faults(v, before));
      before = v;
    }
    prev_ = before;
    // A lead byte among the last three may want continuation bytes from the next block.
    const __m128i lead = _mm_set1_epi8(static_cast<char>(0xC0));
    pending_ =
        (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(before, lead), before)) & 0xE000) != 0;
    return _mm_movemask_epi8(faults) == 0;
  }

  // Whether the text may end here: no sequence is left unfinished. (A false alarm is impossible:
  // the last block is padded with blanks, so this only matters when the text fills its blocks.)
  [[nodiscard]] bool AtEnd() const noexcept {
    if (!pending_) return true;
    const __m128i zero = _mm_setzero_si128();
    return _mm_movemask_epi8(_mm_cmpgt_epi8(Wanted(zero, prev_), zero)) == 0;
  }

 private:
  static __m128i Byte(char c) noexcept { return _mm_set1_epi8(c); }

  // Nonzero in each byte that the bytes before it want to be a continuation byte.
  static __m128i Wanted(__m128i v, __m128i before) noexcept {
    const __m128i back1 = _mm_or_si128(_mm_slli_si128(v, 1), _mm_srli_si128(before, 15));
    const __m128i back2 = _mm_or_si128(_mm_slli_si128(v, 2), _mm_srli_si128(before, 14));
    const __m128i back3 = _mm_or_si128(_mm_slli_si128(v, 3), _mm_srli_si128(before, 13));
    // A two-byte lead one back, a three-byte lead up to two back, a four-byte lead up to three.
    return _mm_or_si128(_mm_subs_epu8(back1, Byte(static_cast<char>(0xBF))),
                        _mm_or_si128(_mm_subs_epu8(back2, Byte(static_cast<char>(0xDF))),
                                     _mm_subs_epu8(back3, Byte(static_cast<char>(0xEF)))));
  }

  // 0xFF in each byte of v that breaks the rules.
  static __m128i Faults(__m128i v, __m128i before) noexcept {
    const __m128i back1 = _mm_or_si128(_mm_slli_si128(v, 1), _mm_srli_si128(before, 15));
    // Signed, 0x80 to 0xBF are the bytes below -64; below -96 is 0x80 to 0x9F, below -112 is 0x80
    // to 0x8F.
    const __m128i continuation = _mm_cmplt_epi8(v, Byte(-64));
    const __m128i below_a0 = _mm_cmplt_epi8(v, Byte(-96));
    const __m128i below_90 = _mm_cmplt_epi8(v, Byte(-112));
    const __m128i wanted = _mm_cmpgt_epi8(Wanted(v, before), _mm_setzero_si128());
    // Continuation bytes exactly where leads want them.
    __m128i faults = _mm_xor_si128(wanted, continuation);
    // Bytes that never occur: 0xC0, 0xC1 (overlong leads) and 0xF5 to 0xFF.
    const __m128i f5 = Byte(static_cast<char>(0xF5));
    faults = _mm_or_si128(faults, _mm_cmpeq_epi8(_mm_and_si128(v, Byte(static_cast<char>(0xFE))),
                                                 Byte(static_cast<char>(0xC0))));
    faults = _mm_or_si128(faults, _mm_cmpeq_epi8(_mm_max_epu8(v, f5), v));
    // The second bytes that rule out overlong forms, surrogates and code points past U+10FFFF.
    const auto after = [back1](unsigned char lead) {
      return _mm_cmpeq_epi8(back1, Byte(static_cast<char>(lead)));
    };
    faults = _mm_or_si128(faults, _mm_and_si128(after(0xE0), below_a0));
    faults = _mm_or_si128(faults, _mm_andnot_si128(below_a0, after(0xED)));
    faults = _mm_or_si128(faults, _mm_and_si128(after(0xF0), below_90));
    faults = _mm_or_si128(faults, _mm_andnot_si128(below_90, after(0xF4)));
    return faults;
  }

  __m128i prev_ = _mm_setzero_si128();  // the last sixteen bytes checked
  bool pending_ = false;                // whether they may want more continuation bytes
};
#endif

// Each bit set where an odd number of the bits up to it (itself included) are set.
inline std::uint64_t PrefixXor(std::uint64_t x) noexcept {
  x ^= x << 1;
  x ^= x << 2;
  x ^= x << 4;
  x ^= x << 8;
  x ^= x << 16;
  x ^= x << 32;
  return x;
}

// The bytes that follow a run of backslashes of odd length: the escaped ones, backslashes aside
// (an escaped backslash is always allowed, and never ends a string). carry is 1 when the last run
// of the block before is of odd length and reaches its end; it is updated for the next block.
inline std::uint64_t EscapedBytes(std::uint64_t backslashes, std::uint64_t& carry) noexcept {
  if (backslashes == 0) {
    const std::uint64_t escaped = carry;
    carry = 0;
    return escaped;
  }
  // A run's backslashes pair off from its start: it escapes the byte after it when its start and
  // its end lie on positions of different parity. A run that goes on from the block before counts
  // from where it really started.
  const std::uint64_t starts = backslashes & ~(backslashes << 1);
  const std::uint64_t even_start_mask = kEvenBits ^ carry;
  const std::uint64_t even_starts = starts & even_start_mask;
  const std::uint64_t odd_starts = starts & ~even_start_mask;
  const std::uint64_t even_carries = backslashes + even_starts;
  std::uint64_t odd_carries = backslashes + odd_starts;
  const bool ends_odd = odd_carries < backslashes;  // the addition overflowed
  odd_carries |= carry;
  carry = ends_odd ? 1 : 0;
  const std::uint64_t even_ends = even_carries & ~backslashes;
  const std::uint64_t odd_ends = odd_carries & ~backslashes;
  return (even_ends & kOddBits) | (odd_ends & kEvenBits);
}

// Checks the UTF-8 of [from, end) one sequence at a time.
bool IsUtf8From(const unsigned char* p, const unsigned char* const end) noexcept {
  while (static_cast<std::size_t>(end - p) >= kBlock) {
    if (Chunk(p).AnyHigh()) break;
    p += kBlock;
  }
  while (p < end) {
    if (*p < 0x80) {
      ++p;
      continue;
    }
    const std::size_t length = Utf8SequenceLength(p, end);
    if (length == 0) return false;
    p += length;
    // Long ASCII runs again go a block at a time.
    while (static_cast<std::size_t>(end - p) >= kBlock && !Chunk(p).AnyHigh()) p += kBlock;
  }
  return true;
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

// Decodes the escapes of a string's text, which the reader has checked, into out, which has room
// for length bytes (the decoded form is never longer). Gives the decoded length.
std::size_t DecodeEscapes(const unsigned char* p, std::size_t length, unsigned char* out) noexcept {
  const unsigned char* const end = p + length;
  unsigned char* const first = out;
  while (p != end) {
    const auto* const backslash =
        static_cast<const unsigned char*>(std::memchr(p, '\\', static_cast<std::size_t>(end - p)));
    const unsigned char* const run_end = backslash != nullptr ? backslash : end;
    std::memcpy(out, p, static_cast<std::size_t>(run_end - p));
    out += run_end - p;
    p = run_end;
    if (p == end) break;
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
  return static_cast<std::size_t>(out - first);
}

class Reader {
 public:
  Reader(JSONDocumentData& data, const unsigned char* base, std::size_t size) noexcept
      : base_(base), end_(base + size), size_(size), data_(data) {}

  // Reads bytes [start, size) as one value with blanks around it. With scalar_root false, anything
  // but an object or an array at the top fails. With need_utf8, bytes that are not strict UTF-8
  // fail too, and win over any other fault: the UTF-8 check goes on to the end after the JSON has
  // failed. Gives the verdict on the UTF-8 (always true without need_utf8) and on the JSON.
  struct Verdict {
    bool utf8 = true;
    bool json = false;
  };
  Verdict Run(std::size_t start, bool scalar_root, bool need_utf8) {
    need_utf8_ = need_utf8;
    at_ = start;
    checked_ = start;
    // Most settings files hold a value for every 20 bytes or more; more room is made if needed.
    Reserve((size_ - start) / 16 + kBlock);
    const bool json = Parse(scalar_root);
    if (!utf8_) return {false, false};
    if (json) return {true, true};
    // The JSON has failed; the UTF-8 of what the scan has not reached still decides the verdict.
    if (need_utf8_) {
      while (at_ < size_) {
        const std::size_t left = size_ - at_;
        Padded padded;
        if (!CheckUtf8(Chunk(Bytes(left, padded)))) return {false, false};
        at_ += std::min(left, kBlock);
      }
      if (!Utf8AtEnd()) return {false, false};
    }
    return {true, false};
  }

 private:
  using Padded = std::array<unsigned char, kBlock>;
  // Blocks scanned a turn: their token starts fill the buffer, which the parse then works through.
  static constexpr std::size_t kTurnBlocks = 128;
  static constexpr std::size_t kPrefetch = 4096;

  // The bytes of the block at at_, of which left remain: the last block is copied into padded and
  // filled up with blanks, which start no token and end any scalar.
  const unsigned char* Bytes(std::size_t left, Padded& padded) const noexcept {
    const unsigned char* const bytes = base_ + at_;
    if (left >= kBlock) return bytes;
    padded.fill(' ');
    std::memcpy(padded.data(), bytes, left);
    return padded.data();
  }

  // Scans the next blocks into the token buffer. False when there is nothing more: at the end of
  // the text, at a fault the scan finds in it, or at ill-formed UTF-8 (utf8_ then says so).
  bool Refill() {
    if (at_ >= size_ || scan_fault_) return false;
    token_count_ = 0;
    token_next_ = 0;
    // A token gives at most one node.
    if (capacity_ - count_ < kTurnBlocks * kBlock) {
      Reserve(std::max(capacity_ * 2, count_ + kTurnBlocks * kBlock));
    }
    for (std::size_t turn = 0; turn < kTurnBlocks && at_ < size_; ++turn) {
      const std::size_t left = size_ - at_;
#ifdef ORBELIN_SSE2
      // The next page is asked for early: its first bytes would otherwise stall the scan.
      if (left > kPrefetch + kBlock) {
        _mm_prefetch(reinterpret_cast<const char*>(base_ + at_ + kPrefetch), _MM_HINT_T0);
      }
#endif
      Padded padded;
      const unsigned char* const bytes = Bytes(left, padded);
      const Chunk chunk(bytes);
      if (need_utf8_ && !CheckUtf8(chunk)) {
        utf8_ = false;
        return false;
      }
      if (!Scan(chunk, bytes)) {
        at_ += std::min(left, kBlock);
        scan_fault_ = true;
        return false;
      }
      at_ += std::min(left, kBlock);
    }
    if (at_ >= size_ && ((need_utf8_ && !Utf8AtEnd()) || string_carry_ != 0)) {
      // Ill-formed UTF-8 at the very end, or a string that never ends.
      utf8_ = utf8_ && !(need_utf8_ && !Utf8AtEnd());
      scan_fault_ = true;
      return false;
    }
    return token_count_ != 0 || Refill();
  }

  // The next token: its offset and its first byte. False (and c 0) when there is none.
  bool Next(std::size_t& at, unsigned char& c) {
    if (token_next_ == token_count_ && !Refill()) {
      c = 0;
      return false;
    }
    at = tokens_[token_next_++];
    c = base_[at];
    return true;
  }

  // The grammar over the tokens, one state a label, as a pushdown machine: the stack of open
  // containers is explicit, so no input, however deep, can exhaust the machine stack. Each state
  // jumps straight to the next, which keeps the hottest loop of the reader free of a dispatch.
  // NOLINTBEGIN(cppcoreguidelines-avoid-goto)
  bool Parse(bool scalar_root) {
    std::size_t at = 0;
    unsigned char c = 0;
    if (!Next(at, c)) return false;
    if (c == '{') {
      if (!Open(JSONKind::Object)) return false;
      goto object_begin;
    }
    if (c == '[') {
      if (!Open(JSONKind::Array)) return false;
      goto array_begin;
    }
    if (!scalar_root || !Scalar(at, c)) return false;
    goto document_end;

  object_begin:
    Next(at, c);
    if (c == '}') goto scope_end;
    if (c != '"') return false;
    PushString(at);
  object_field:
    if (!Next(at, c) || c != ':') return false;
    Next(at, c);
    if (c == '{') {
      if (!Open(JSONKind::Object)) return false;
      goto object_begin;
    }
    if (c == '[') {
      if (!Open(JSONKind::Array)) return false;
      goto array_begin;
    }
    if (!Scalar(at, c)) return false;
  object_continue:
    if (!CountValue()) return false;
    Next(at, c);
    if (c == ',') {
      if (!Next(at, c) || c != '"') return false;
      PushString(at);
      goto object_field;
    }
    if (c != '}') return false;
  scope_end:
    nodes_[open_[--depth_]].ref = static_cast<std::uint32_t>(count_);
    if (depth_ == 0) goto document_end;
    if (nodes_[open_[depth_ - 1]].Kind() == JSONKind::Object) goto object_continue;
    goto array_continue;

  array_begin:
    Next(at, c);
    if (c == ']') goto scope_end;
  array_value:
    if (c == '{') {
      if (!Open(JSONKind::Object)) return false;
      goto object_begin;
    }
    if (c == '[') {
      if (!Open(JSONKind::Array)) return false;
      goto array_begin;
    }
    if (!Scalar(at, c)) return false;
  array_continue:
    if (!CountValue()) return false;
    Next(at, c);
    if (c == ',') {
      Next(at, c);
      goto array_value;
    }
    if (c != ']') return false;
    goto scope_end;

  document_end:
    // Nothing may follow, and the scan must have reached the end without a fault.
    return !Next(at, c) && utf8_ && !scan_fault_;
  }
  // NOLINTEND(cppcoreguidelines-avoid-goto)

#ifdef ORBELIN_SSE2
  bool CheckUtf8(const Chunk& chunk) noexcept { return utf8_check_.Block(chunk); }
  [[nodiscard]] bool Utf8AtEnd() const noexcept { return utf8_check_.AtEnd(); }
#else
  // Checks the UTF-8 sequences that start in the block at at_; a sequence may run on past it, up
  // to the real end. checked_ is the offset where the checks so far ended, and moves on.
  bool CheckUtf8(const Chunk& chunk) noexcept {
    if (checked_ >= at_ + kBlock) return true;
    std::uint64_t high = chunk.High();
    if (checked_ > at_) high &= ~std::uint64_t{0} << (checked_ - at_);
    while (high != 0) {
      const std::size_t lead = at_ + static_cast<std::size_t>(std::countr_zero(high));
      const std::size_t length = Utf8SequenceLength(base_ + lead, end_);
      if (length == 0) return false;
      checked_ = lead + length;
      const std::size_t done = checked_ - at_;
      high = done >= kBlock ? 0 : high & (~std::uint64_t{0} << done);
    }
    return true;
  }
  // Sequences are checked against the real end, so none is left unfinished.
  [[nodiscard]] static bool Utf8AtEnd() noexcept { return true; }
#endif

  // Describes the block at at_, whose bytes chunk holds (for the last block, a padded copy of
  // them), and adds the offsets of the tokens that start in it to the buffer.
  bool Scan(const Chunk& chunk, const unsigned char* const bytes) {
    const bool was_in_string = string_carry_ != 0;
    // Inside a long string most blocks hold no quote, backslash or control character: one test.
    if (was_in_string && escape_carry_ == 0 && !chunk.AnySpecial()) return true;

    const std::uint64_t escaped = EscapedBytes(chunk.Equal('\\'), escape_carry_);
    const std::uint64_t quotes = chunk.Equal('"') & ~escaped;
    const std::uint64_t in_string = PrefixXor(quotes) ^ string_carry_;
    string_carry_ = static_cast<std::uint64_t>(static_cast<std::int64_t>(in_string) >> 63);

    // Inside strings: no raw control character, only known escapes, four hex digits after \u.
    const std::uint64_t control = chunk.Control();
    if ((control & in_string) != 0) return false;
    for (std::uint64_t escapes = escaped & in_string; escapes != 0; escapes &= escapes - 1) {
      const auto i = static_cast<std::size_t>(std::countr_zero(escapes));
      if (!IsEscapeLetter(bytes[i])) return false;
      if (bytes[i] == 'u') {
        const unsigned char* const digits = base_ + at_ + i + 1;
        std::uint32_t unused = 0;
        if (end_ - digits < 4 || !ReadHex4(digits, unused)) return false;
      }
    }
    // A string's length is only recorded where it is read, but one too long to record is refused
    // here: only a string that runs on from earlier blocks can be that long.
    const std::uint64_t opening = quotes & in_string;
    const std::uint64_t closing = quotes & ~in_string;
    if (was_in_string && closing != 0 &&
        at_ + static_cast<std::size_t>(std::countr_zero(closing)) - (last_opening_ + 1) >
            Node::kMaxSize) {
      return false;
    }
    if (opening != 0)
      last_opening_ = at_ + 63 - static_cast<std::size_t>(std::countl_zero(opening));

    // A string is one token, its opening quote.
    std::uint64_t tokens = opening;
    if (in_string != ~std::uint64_t{0}) {
      // Outside strings every byte is a blank, an operator, a quote or part of a scalar (a number
      // or a literal, or anything wrong there, which the reading of the scalar then refuses). A
      // control character there other than a blank is such a wrong scalar.
      const std::uint64_t operators = chunk.Operators();
      std::uint64_t blanks = chunk.Equal(' ');
      if ((control & ~in_string) != 0) blanks |= control & chunk.ControlBlanks();
      const std::uint64_t scalar = ~(operators | blanks | quotes | in_string);
      const std::uint64_t scalar_starts = scalar & ~((scalar << 1) | scalar_carry_);
      scalar_carry_ = scalar >> 63;
      tokens |= (operators & ~in_string) | scalar_starts;
    } else {
      scalar_carry_ = 0;
    }
    for (; tokens != 0; tokens &= tokens - 1) {
      tokens_[token_count_++] =
          static_cast<std::uint32_t>(at_) + static_cast<std::uint32_t>(std::countr_zero(tokens));
    }
    return true;
  }

  bool Open(JSONKind kind) noexcept {
    if (depth_ == open_.size()) return false;
    open_[depth_++] = static_cast<std::uint32_t>(count_);
    nodes_[count_++] = Node{0, static_cast<std::uint32_t>(kind)};
    return true;
  }

  // A value has ended inside the innermost container: it counts there.
  bool CountValue() noexcept {
    Node& container = nodes_[open_[depth_ - 1]];
    if (container.Size() == Node::kMaxSize) return false;
    container.info += 1u << Node::kKindBits;
    return true;
  }

  // A string, number or literal from its first byte c at offset at.
  bool Scalar(std::size_t at, unsigned char c) noexcept {
    const unsigned char* const q = base_ + at;
    switch (c) {
      case '"':
        PushString(at);
        return true;
      case 't':
        return Literal(q, "true", JSONKind::True);
      case 'f':
        return Literal(q, "false", JSONKind::False);
      case 'n':
        return Literal(q, "null", JSONKind::Null);
      default:
        return (c == '-' || IsDigit(c)) && Number(q);
    }
  }

  // A scalar must end where the next token or a blank begins; "01" or "truex" is one wrong token.
  [[nodiscard]] bool EndsAt(const unsigned char* q) const noexcept {
    return q == end_ || IsBlank(*q) || IsOperator(*q) || *q == '"';
  }

  bool Literal(const unsigned char* q, std::string_view word, JSONKind kind) noexcept {
    if (static_cast<std::size_t>(end_ - q) < word.size() ||
        std::memcmp(q, word.data(), word.size()) != 0 || !EndsAt(q + word.size())) {
      return false;
    }
    return PushText(kind, q, word.size());
  }

  bool Number(const unsigned char* const text) noexcept {
    const unsigned char* p = text;
    const auto current = [&p, this]() -> unsigned char { return p != end_ ? *p : 0; };
    const auto digits = [&p, this] {
      while (p != end_ && IsDigit(*p)) ++p;
    };
    if (current() == '-') ++p;
    if (current() == '0') {
      ++p;
    } else if (IsDigit(current())) {
      digits();
    } else {
      return false;
    }
    if (current() == '.') {
      ++p;
      if (!IsDigit(current())) return false;
      digits();
    }
    if (current() == 'e' || current() == 'E') {
      ++p;
      if (current() == '+' || current() == '-') ++p;
      if (!IsDigit(current())) return false;
      digits();
    }
    return EndsAt(p) && PushText(JSONKind::Number, text, static_cast<std::size_t>(p - text));
  }

  // A node for the string whose opening quote is at offset at; its length is found where it is
  // read.
  void PushString(std::size_t at) noexcept {
    nodes_[count_++] =
        Node{static_cast<std::uint32_t>(at + 1), static_cast<std::uint32_t>(JSONKind::String)};
  }

  // A node for a number or literal. Fails only for a text too long to record.
  bool PushText(JSONKind kind, const unsigned char* text, std::size_t length) noexcept {
    if (length > Node::kMaxSize) return false;
    nodes_[count_++] = Node{
        static_cast<std::uint32_t>(text - base_),
        static_cast<std::uint32_t>(length << Node::kKindBits) | static_cast<std::uint32_t>(kind)};
    return true;
  }

  // Room for at least capacity nodes. Memory that is never written to is never really taken, so a
  // generous first guess costs only the nodes used.
  void Reserve(std::size_t capacity) {
    auto nodes = std::make_unique_for_overwrite<Node[]>(capacity);
    if (count_ != 0) std::memcpy(nodes.get(), nodes_, count_ * sizeof(Node));
    data_.nodes = std::move(nodes);
    nodes_ = data_.nodes.get();
    capacity_ = capacity;
  }

  const unsigned char* const base_;
  const unsigned char* const end_;
  const std::size_t size_;
  JSONDocumentData& data_;
  Node* nodes_ = nullptr;
  std::size_t count_ = 0;
  std::size_t capacity_ = 0;

  // The node indices of the open containers, innermost last.
  std::array<std::uint32_t, JSONDocument::kMaxDepth> open_{};
  std::size_t depth_ = 0;

  // The scan: where its next block starts, and what a block hands on to the next: whether its end
  // lies inside a string (all ones) or not (zero); whether its last byte is escaped; whether a
  // scalar runs on into the next block; where the last string opened.
  std::size_t at_ = 0;
  std::uint64_t string_carry_ = 0;
  std::uint64_t escape_carry_ = 0;
  std::uint64_t scalar_carry_ = 0;
  std::size_t last_opening_ = 0;
  bool need_utf8_ = false;
  bool utf8_ = true;
  bool scan_fault_ = false;
#ifdef ORBELIN_SSE2
  Utf8Check utf8_check_;
#endif
  std::size_t checked_ = 0;  // the UTF-8 before this has passed the check (portable form)

  // The offsets of the tokens scanned and not yet parsed.
  std::array<std::uint32_t, kTurnBlocks * kBlock> tokens_{};
  std::size_t token_count_ = 0;
  std::size_t token_next_ = 0;
};

// Reads the content from start on into data, whose content it becomes.
Reader::Verdict Read(JSONDocumentData& data, std::unique_ptr<FileContent> content,
                     std::size_t start, bool scalar_root, bool need_utf8) {
  const auto* const base = reinterpret_cast<const unsigned char*>(content->view().data());
  const std::size_t size = content->size();
  data.bytes = content->view().data();
  data.content = std::move(content);
  if (start > size) return {true, false};
  if (size > kMaxBytes) return {!need_utf8 || IsUtf8From(base + start, base + size), false};
  return Reader(data, base, size).Run(start, scalar_root, need_utf8);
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

std::string_view JSONDocumentData::TextAt(std::uint32_t index) const {
  Node& node = nodes[index];
  const std::uint32_t kind = node.info & Node::kKindMask;
  if (kind == Node::kDecoded) return decoded[node.ref];
  const char* const text = bytes + node.ref;
  if (kind != static_cast<std::uint32_t>(JSONKind::String) || node.Size() != 0) {
    return {text, node.Size()};
  }
  // The first read of a string: find its closing quote, which the reader has made sure is there,
  // stepping over escapes (the hex digits of \u hold neither a quote nor a backslash).
  const char* const end = content->view().data() + content->size();
  const char* quote =
      static_cast<const char*>(std::memchr(text, '"', static_cast<std::size_t>(end - text)));
  bool escaped = false;
  for (const char* p = text;;) {
    const auto* const backslash =
        static_cast<const char*>(std::memchr(p, '\\', static_cast<std::size_t>(quote - p)));
    if (backslash == nullptr) break;
    escaped = true;
    p = backslash + 2;
    if (p > quote)
      quote = static_cast<const char*>(std::memchr(p, '"', static_cast<std::size_t>(end - p)));
  }
  const auto length = static_cast<std::size_t>(quote - text);
  if (!escaped) {
    node.info = static_cast<std::uint32_t>(length << Node::kKindBits) |
                static_cast<std::uint32_t>(JSONKind::String);
    return {text, length};
  }
  std::string& out = decoded.emplace_back(length, '\0');
  out.resize(DecodeEscapes(reinterpret_cast<const unsigned char*>(text), length,
                           reinterpret_cast<unsigned char*>(out.data())));
  node.ref = static_cast<std::uint32_t>(decoded.size() - 1);
  node.info = static_cast<std::uint32_t>(out.size() << Node::kKindBits) | Node::kDecoded;
  return out;
}

std::string_view JSONValue::Text() const {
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

std::string_view JSONValue::Member::Name() const { return doc_->TextAt(key_); }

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
  JSONDocument document;
  document.data_.reset(new JSONDocumentData);
  if (!Read(*document.data_, std::move(content), start, false, false).json) document.data_.reset();
  return document;
}

std::optional<JSONDocument> JSONDocument::ParseUtf8(std::unique_ptr<FileContent> content,
                                                    std::size_t start) {
  JSONDocument document;
  document.data_.reset(new JSONDocumentData);
  const Reader::Verdict verdict = Read(*document.data_, std::move(content), start, false, true);
  if (!verdict.utf8) return std::nullopt;
  if (!verdict.json) document.data_.reset();
  return document;
}

bool JSONDocument::IsValidJSON(std::string_view text) {
  auto content = std::make_unique<ExactCopy>(text);
  JSONDocumentData data;
  return Read(data, std::move(content), 0, true, false).json;
}

JSONValue JSONDocument::Root() const noexcept {
  return data_ ? JSONValue(data_.get(), 0) : JSONValue();
}

}  // namespace orbelin
