// The JSON reader: one pass over the bytes, 64 at a time. Each block is first described by bit
// masks (quotes, backslashes, what lies inside strings, where tokens start), which also check the
// UTF-8, the characters allowed in strings and the escapes; then the token starts alone are walked
// with an explicit stack of open containers, so that no input, however deep, can exhaust the
// machine stack. Bytes inside strings are never visited one by one. The masks are made by a scan
// kernel (json/scan), the widest this processor runs unless the reader is told otherwise.
//
// The bytes are read through a window the reader fills from the file, a large piece at a time;
// the document afterwards reads its few values from the file's view. Nothing is promised after
// the last byte the window holds: the last, partial block is described from a copy padded with
// blanks, and every token is read against the window's end, which grows where a number runs on.
#include "json/JSONValue.h"

#include "json/scan/Block.h"
#include "json/scan/Classes.h"
#include "json/scan/Find.h"
#include "json/scan/Kernels.h"
#include "os/Utf.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <utility>

// Under AddressSanitizer the reader marks the unused part of its buffer, so that a read past the
// bytes it holds is caught as a read past a file's end would be.
#if defined(__SANITIZE_ADDRESS__)
#define ORBELIN_ASAN
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORBELIN_ASAN
#endif
#endif
#ifdef ORBELIN_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace orbelin {

// The document's bytes and its values. Values are in document order: a container is followed by
// its subtree, and an object's subtree is the values of its members. A member's name has no slot:
// it stands just before the value, and is read back from there when it is asked for. Names are
// half of the strings of a settings file, and most are never asked for.
//
// Each value is one slot of four bytes, the offset of its first byte in the text ('"' for a
// string, '{' or '[' for a container), which also tells its kind. A container takes a second
// slot, the index just past its subtree, so that walking siblings skips it. Fresh memory is most
// of what reading a large file costs, and nothing more is needed: lengths and counts are found
// where a value is read, which for most values of a large file is never.
struct JSONDocumentData {
  [[nodiscard]] JSONKind KindAt(std::uint32_t index) const noexcept {
    switch (bytes[slots[index]]) {
      case '{':
        return JSONKind::Object;
      case '[':
        return JSONKind::Array;
      case '"':
        return JSONKind::String;
      case 't':
        return JSONKind::True;
      case 'f':
        return JSONKind::False;
      case 'n':
        return JSONKind::Null;
      default:
        return JSONKind::Number;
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

  std::unique_ptr<FileContent> content;
  const char* bytes = nullptr;  // content's bytes
  std::unique_ptr<std::uint32_t[]> slots;
  // The decoded texts of the strings read so far that hold escapes, by the offset of their opening
  // quote. Its elements stay where they are as it grows, so texts already handed out stay valid.
  mutable std::unordered_map<std::uint32_t, std::string> decoded;
};

namespace {

using scan::BlockMasks;
using scan::IsBlank;
using scan::IsDigit;
using scan::IsOperator;
using scan::kBlock;

// Offsets and indices are 32-bit to keep slots small; longer texts are not read. A single string
// or number of 512 MiB or more, or a container of 2^29 values or more, is refused too.
constexpr std::size_t kMaxBytes = std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t kMaxSize = (std::size_t{1} << 29) - 1;

constexpr std::uint64_t kEvenBits = 0x5555555555555555u;
constexpr std::uint64_t kOddBits = ~kEvenBits;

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

// Whether text that ends with these last bytes leaves a UTF-8 sequence unfinished: a lead byte
// wanting more bytes than there are. The text has already passed the check up to its end.
bool EndsInsideSequence(const unsigned char* text, std::size_t size) noexcept {
  for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
    const unsigned char b = text[size - back];
    const std::size_t wants = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (wants > back) return true;
  }
  return false;
}

// Reads four hex digits; the caller has made sure that four bytes are there.
inline bool ReadHex4(const unsigned char* p, std::uint32_t& value) noexcept {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    const int digit = scan::HexValue(p[i]);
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

// The reader reads the text through a window: a buffer it fills from the content a large piece at
// a time and uses again and again. A file's pages are then never made present one by one in a
// view, which costs more than copying them; the view is only used afterwards, for the few values
// read from the document. The window holds the turn being scanned, with a margin after it for the
// scalars that begin there, and grows where a scalar is longer than that.
#ifndef ORBELIN_JSON_SMALL_WINDOW
constexpr std::size_t kTurnBlocks = 128;                      // blocks scanned a turn
constexpr std::size_t kWindowPiece = std::size_t{64} * 1024;  // bytes read at a time, at least
constexpr std::size_t kAhead = 64;                            // bytes held past a turn
#else
// Tiny, for tests: every text of more than a few bytes then crosses the window's edges.
constexpr std::size_t kTurnBlocks = 1;
constexpr std::size_t kWindowPiece = 16;
constexpr std::size_t kAhead = 8;
#endif
static_assert(kAhead >= 6, "a literal and the byte after it must fit in the margin");

class Reader {
 public:
  Reader(JSONDocumentData& data, const FileContent& content, const scan::Kernel& kernel) noexcept
      : content_(content), size_(content.size()), kernel_(&kernel), data_(data) {}
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  Reader(Reader&&) = delete;
  Reader& operator=(Reader&&) = delete;
  ~Reader() { Unpoison(); }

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
    start_ = start;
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
        const std::size_t blocks = DescribeTurn();
        if (blocks == 0) return {false, false};
        at_ = std::min(size_, at_ + blocks * kBlock);
      }
      if (!Utf8EndsWell()) return {false, false};
    }
    return {true, false};
  }

 private:
  using Padded = std::array<unsigned char, kBlock>;

  // The byte at offset at of the text, which the window holds.
  [[nodiscard]] const unsigned char* Ptr(std::size_t at) const noexcept {
    return window_.get() + (at - window_start_);
  }
  // Just past the last byte the window holds.
  [[nodiscard]] const unsigned char* WindowEnd() const noexcept { return Ptr(window_end_); }

  // Makes the window hold the bytes [from, to), to at most the end of the text. What it holds from
  // `from` on stays, moved to its front, and as much as fits is read after it.
  void Hold(std::size_t from, std::size_t to) {
    to = std::min(to, size_);
    if (from >= window_start_ && to <= window_end_) return;
    if (from < window_start_ || from > window_end_) window_start_ = window_end_ = from;
    const std::size_t kept = window_end_ - from;
    const std::size_t wanted = std::max(to - from, kept + kWindowPiece);
    Unpoison();
    if (wanted > capacity_bytes_) {
      const std::size_t capacity = std::max(wanted, capacity_bytes_ * 2);
      auto grown = std::make_unique_for_overwrite<unsigned char[]>(capacity);
      if (kept != 0) std::memcpy(grown.get(), Ptr(from), kept);
      window_ = std::move(grown);
      capacity_bytes_ = capacity;
    } else if (kept != 0 && from != window_start_) {
      std::memmove(window_.get(), Ptr(from), kept);
    }
    window_start_ = from;
    const std::size_t read = std::min(capacity_bytes_ - kept, size_ - window_end_);
    content_.CopyBytes(window_end_, read, reinterpret_cast<char*>(window_.get() + kept));
    window_end_ += read;
    Poison();
  }

  // Under AddressSanitizer the part of the window that holds nothing may not be read, as the
  // bytes past a file's end may not.
  void Poison() const noexcept {
#ifdef ORBELIN_ASAN
    const std::size_t used = window_end_ - window_start_;
    ASAN_POISON_MEMORY_REGION(window_.get() + used, capacity_bytes_ - used);
#endif
  }
  void Unpoison() const noexcept {
#ifdef ORBELIN_ASAN
    ASAN_UNPOISON_MEMORY_REGION(window_.get(), capacity_bytes_);
#endif
  }

  // Describes the blocks of the next turn from at_ into masks_, the last, partial block from a
  // copy in tail_ filled up with blanks (which start no token and end any scalar), and checks
  // their UTF-8 where that is asked for. Gives how many blocks, or 0 at ill-formed UTF-8.
  std::size_t DescribeTurn() {
    const std::size_t left = size_ - at_;
    const std::size_t whole = std::min(kTurnBlocks, left / kBlock);
    const bool vector_utf8 = need_utf8_ && kernel_->checks_utf8;
    Hold(at_ - std::min<std::size_t>(16, at_ - start_), at_ + kTurnBlocks * kBlock + kAhead);
    // Where the text starts there is nothing before: the first block has no bytes to look back at.
    const unsigned char* const before = at_ - start_ >= 16 ? Ptr(at_ - 16) : nullptr;
    if (whole != 0 && !kernel_->describe(Ptr(at_), whole, before, vector_utf8, masks_.data())) {
      return 0;
    }
    std::size_t blocks = whole;
    if (whole < kTurnBlocks && left % kBlock != 0) {
      const std::size_t tail_at = at_ + whole * kBlock;
      tail_.fill(' ');
      std::memcpy(tail_.data(), Ptr(tail_at), size_ - tail_at);
      const unsigned char* const tail_before = tail_at - start_ >= 16 ? Ptr(tail_at - 16) : nullptr;
      if (!kernel_->describe(tail_.data(), 1, tail_before, vector_utf8, &masks_[whole])) return 0;
      ++blocks;
    }
    if (need_utf8_ && !vector_utf8 && !CheckUtf8Until(std::min(size_, at_ + blocks * kBlock))) {
      return 0;
    }
    return blocks;
  }

  // The portable UTF-8 check: the sequences that start before offset to, each read whole up to the
  // real end. checked_ is the offset where the checks so far ended, and moves on.
  bool CheckUtf8Until(std::size_t to) noexcept {
    while (checked_ < to) {
      if (*Ptr(checked_) < 0x80) {
        ++checked_;
        continue;
      }
      // The window holds a margin past the turn, which a sequence begun in it cannot outrun.
      const std::size_t length = Utf8SequenceLength(Ptr(checked_), WindowEnd());
      if (length == 0) return false;
      checked_ += length;
    }
    return true;
  }

  // Whether the text, checked to its end, leaves no sequence unfinished there.
  bool Utf8EndsWell() {
    const std::size_t from = std::max(start_, size_ - std::min<std::size_t>(size_, 3));
    Hold(from, size_);
    return !EndsInsideSequence(Ptr(from), size_ - from);
  }

  // Scans the next blocks into the token buffer. False when there is nothing more: at the end of
  // the text, at a fault the scan finds in it, or at ill-formed UTF-8 (utf8_ then says so).
  bool Refill() {
    if (at_ >= size_ || scan_fault_) return false;
    token_count_ = 0;
    token_next_ = 0;
    // A token gives at most two slots.
    if (capacity_ - count_ < 2 * kTurnBlocks * kBlock) {
      Reserve(std::max(capacity_ * 2, count_ + 2 * kTurnBlocks * kBlock));
    }
    const std::size_t blocks = DescribeTurn();
    if (blocks == 0) {
      utf8_ = false;
      return false;
    }
    if (!ScanTurn(blocks)) {
      scan_fault_ = true;
      return false;
    }
    if (at_ >= size_) {
      if (need_utf8_ && !Utf8EndsWell()) {
        utf8_ = false;
        return false;
      }
      if (string_carry_ != 0) {
        scan_fault_ = true;  // a string that never ends
        return false;
      }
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
    c = *Ptr(at);
    return true;
  }

  // The grammar over the tokens, one state a label, as a pushdown machine: the stack of open
  // containers is explicit, so no input, however deep, can exhaust the machine stack. Each state
  // jumps straight to the next, which keeps the hottest loop of the reader free of a dispatch.
  // NOLINTBEGIN(cppcoreguidelines-avoid-goto)
  bool Parse(bool scalar_root) {
    std::size_t at = 0;
    unsigned char c = 0;
    if (!Next(at, c) || (!scalar_root && c != '{' && c != '[')) return false;

  value:             // c, at: a value's first token
    if (c == '"') {  // most values are strings
      PushString(at);
      goto value_end;
    }
    switch (BeginValue(at, c)) {
      case Began::kObject:
        goto object_begin;
      case Began::kArray:
        goto array_begin;
      case Began::kScalar:
        goto value_end;
      case Began::kFault:
        return false;
    }

  object_begin:  // a name is a string token, but takes no slot
    Next(at, c);
    if (c == '}') goto scope_end;
    if (c != '"') return false;
  object_field:
    if (!Next(at, c) || c != ':') return false;
    Next(at, c);
    goto value;
  object_continue:
    if (!CountValue()) return false;
    Next(at, c);
    if (c == ',') {
      if (!Next(at, c) || c != '"') return false;
      goto object_field;
    }
    if (c != '}') return false;
  scope_end:
    slots_[open_[--depth_] + 1] = static_cast<std::uint32_t>(count_);
  value_end:
    if (depth_ == 0) goto document_end;
    if (is_object_[depth_ - 1]) goto object_continue;
    goto array_continue;

  array_begin:
    Next(at, c);
    if (c == ']') goto scope_end;
    goto value;
  array_continue:
    if (!CountValue()) return false;
    Next(at, c);
    if (c == ',') {
      Next(at, c);
      goto value;
    }
    if (c != ']') return false;
    goto scope_end;

  document_end:
    // Nothing may follow, and the scan must have reached the end without a fault.
    return !Next(at, c) && utf8_ && !scan_fault_;
  }
  // NOLINTEND(cppcoreguidelines-avoid-goto)

  // Scans the turn's blocks, whose masks are made, and has the kernel write their tokens' offsets
  // to the buffer. False at a fault in them.
  bool ScanTurn(std::size_t blocks) {
    const auto first = static_cast<std::uint32_t>(at_);
    for (std::size_t block = 0; block < blocks; ++block) {
      if (!ScanBlock(block, token_bits_[block])) return false;
    }
    token_count_ = kernel_->write_tokens(token_bits_.data(), blocks, first, tokens_.data());
    return true;
  }

  // Scans the turn's block at at_, whose masks are masks_[block], and moves at_ past it: tokens
  // gets a bit for each token that starts in it. False at a fault.
  bool ScanBlock(std::size_t block, std::uint64_t& tokens) {
    const std::size_t left = size_ - at_;
    const bool scanned = Scan(masks_[block], left >= kBlock ? Ptr(at_) : tail_.data(), tokens);
    at_ += std::min(left, kBlock);
    return scanned;
  }

  // Reads the block at at_ from its masks (bytes are its bytes, for the last block a padded copy):
  // tokens gets a bit for each token that starts in it. False at a fault in it.
  bool Scan(const BlockMasks& masks, const unsigned char* const bytes, std::uint64_t& tokens) {
    const bool was_in_string = string_carry_ != 0;
    // Inside a long string most blocks hold no quote, backslash or control character: one test.
    if (was_in_string && (escape_carry_ | hex_carry_) == 0 &&
        (masks.quote | masks.backslash | masks.control) == 0) {
      tokens = 0;
      return true;
    }
    const std::uint64_t escaped = EscapedBytes(masks.backslash, escape_carry_);
    const std::uint64_t quotes = masks.quote & ~escaped;
    const std::uint64_t in_string = PrefixXor(quotes) ^ string_carry_;
    string_carry_ = static_cast<std::uint64_t>(static_cast<std::int64_t>(in_string) >> 63);

    // Inside strings: no raw control character, only known escapes, four hex digits after \u.
    // Every check is made on every block and the faults gathered, so that a block with escapes
    // costs no branch mispredicted on where they are.
    const std::uint64_t control = masks.control;
    const std::uint64_t escapes = escaped & in_string;
    const std::uint64_t u = escapes & masks.u;
    const std::uint64_t hex = (u << 1) | (u << 2) | (u << 3) | (u << 4) | hex_carry_;
    const std::uint64_t over = u >> 60;  // \u whose digits run on into the next block
    hex_carry_ = over | (over >> 1) | (over >> 2) | (over >> 3);
    const std::uint64_t faults =
        (control & in_string) | (escapes & ~masks.escape_letters) | (hex & ~masks.hex);

    // A string's length is only recorded where it is read, but one too long to record is refused
    // here: only a string that runs on from earlier blocks can be that long, and only a string
    // open for that long needs the exact count.
    const std::uint64_t opening = quotes & in_string;
    if (at_ - last_opening_ > kMaxSize - kBlock && was_in_string) [[unlikely]] {
      const std::uint64_t closing = quotes & ~in_string;
      if (closing != 0 &&
          at_ + static_cast<std::size_t>(std::countr_zero(closing)) - (last_opening_ + 1) >
              kMaxSize) {
        return false;
      }
    }
    last_opening_ = opening != 0 ? at_ + 63 - static_cast<std::size_t>(std::countl_zero(opening))
                                 : last_opening_;

    // A string is one token, its opening quote.
    tokens = opening;
    if (in_string != ~std::uint64_t{0}) {
      // Outside strings every byte is a blank, an operator, a quote or part of a scalar (a number
      // or a literal, or anything wrong there, which the reading of the scalar then refuses). A
      // control character there other than a blank is such a wrong scalar.
      const std::uint64_t operators = masks.operators;
      std::uint64_t blanks = masks.space;
      for (std::uint64_t outside = control & ~in_string; outside != 0; outside &= outside - 1) {
        if (IsBlank(bytes[std::countr_zero(outside)])) blanks |= outside & -outside;
      }
      const std::uint64_t scalar = ~(operators | blanks | quotes | in_string);
      const std::uint64_t scalar_starts = scalar & ~((scalar << 1) | scalar_carry_);
      scalar_carry_ = scalar >> 63;
      tokens |= (operators & ~in_string) | scalar_starts;
    } else {
      scalar_carry_ = 0;
    }
    return faults == 0;
  }

  // What a value's first token, other than a string's, began: a container, whose members or
  // elements follow, or a whole scalar; or the token was wrong there.
  enum class Began : std::uint8_t { kObject, kArray, kScalar, kFault };
  Began BeginValue(std::size_t at, unsigned char c) {
    if (c == '{' || c == '[') {
      if (!Open(at, c)) return Began::kFault;
      return c == '{' ? Began::kObject : Began::kArray;
    }
    return Scalar(at, c) ? Began::kScalar : Began::kFault;
  }

  // A container from its bracket at offset at: its slot, and one for where its subtree ends.
  bool Open(std::size_t at, unsigned char c) noexcept {
    if (depth_ == open_.size()) return false;
    counts_[depth_] = 0;
    is_object_[depth_] = c == '{';
    open_[depth_++] = static_cast<std::uint32_t>(count_);
    slots_[count_++] = static_cast<std::uint32_t>(at);
    slots_[count_++] = 0;
    return true;
  }

  // A value has ended inside the innermost container: it counts there.
  bool CountValue() noexcept {
    std::uint32_t& count = counts_[depth_ - 1];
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
        return (c == '-' || IsDigit(c)) && Number(at);
    }
  }

  // A scalar must end where the next token or a blank begins; "01" or "truex" is one wrong token.
  // q lies in the window, or just past it at the end of the text.
  [[nodiscard]] bool EndsAt(const unsigned char* q) const noexcept {
    return q == WindowEnd() || IsBlank(*q) || IsOperator(*q) || *q == '"';
  }

  // A literal begins in the turn, and the window's margin holds it and the byte after it.
  bool Literal(std::size_t at, std::string_view word) noexcept {
    const unsigned char* const q = Ptr(at);
    if (static_cast<std::size_t>(WindowEnd() - q) < word.size() ||
        std::memcmp(q, word.data(), word.size()) != 0 || !EndsAt(q + word.size())) {
      return false;
    }
    return PushText(at, word.size());
  }

  // A number may run on past the window's margin; the window then grows and it is read again.
  bool Number(std::size_t at) {
    for (;;) {
      const unsigned char* const text = Ptr(at);
      const unsigned char* const end = WindowEnd();
      const unsigned char* p = text;
      bool ran_out = false;  // the window ended before the number did
      const auto current = [&p, &ran_out, end]() -> unsigned char {
        if (p != end) return *p;
        ran_out = true;
        return 0;
      };
      const auto digits = [&p, &ran_out, end] {
        while (p != end && IsDigit(*p)) ++p;
        ran_out = ran_out || p == end;
      };
      const bool read = [&] {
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
        return true;
      }();
      if (ran_out && window_end_ < size_) {
        Hold(window_start_, window_end_ + kWindowPiece);
        continue;
      }
      return read && EndsAt(p) && PushText(at, static_cast<std::size_t>(p - text));
    }
  }

  // The slot of the string whose opening quote is at offset at.
  void PushString(std::size_t at) noexcept { slots_[count_++] = static_cast<std::uint32_t>(at); }

  // The slot of a number or literal. Fails only for a text too long to read.
  bool PushText(std::size_t at, std::size_t length) noexcept {
    if (length > kMaxSize) return false;
    slots_[count_++] = static_cast<std::uint32_t>(at);
    return true;
  }

  // Room for at least capacity slots. Memory that is never written to is never really taken, so a
  // generous first guess costs only the slots used.
  void Reserve(std::size_t capacity) {
    auto slots = std::make_unique_for_overwrite<std::uint32_t[]>(capacity);
    if (count_ != 0) std::memcpy(slots.get(), slots_, count_ * sizeof(std::uint32_t));
    data_.slots = std::move(slots);
    slots_ = data_.slots.get();
    capacity_ = capacity;
  }

  const FileContent& content_;
  const std::size_t size_;
  const scan::Kernel* kernel_;
  // The window: a buffer, and the offsets of the text's bytes it holds, [window_start_,
  // window_end_).
  std::unique_ptr<unsigned char[]> window_;
  std::size_t capacity_bytes_ = 0;
  std::size_t window_start_ = 0;
  std::size_t window_end_ = 0;
  JSONDocumentData& data_;
  std::uint32_t* slots_ = nullptr;
  std::size_t count_ = 0;
  std::size_t capacity_ = 0;

  // The slot indices of the open containers, innermost last, how many values each holds, and
  // whether it is an object.
  std::array<std::uint32_t, JSONDocument::kMaxDepth> open_{};
  std::array<std::uint32_t, JSONDocument::kMaxDepth> counts_{};
  std::array<bool, JSONDocument::kMaxDepth> is_object_{};
  std::size_t depth_ = 0;

  // The scan: where its next block starts, and what a block hands on to the next: whether its end
  // lies inside a string (all ones) or not (zero); whether its last byte is escaped; whether a
  // scalar runs on into the next block; where the last string opened.
  std::size_t start_ = 0;
  std::size_t at_ = 0;
  std::uint64_t string_carry_ = 0;
  std::uint64_t escape_carry_ = 0;
  std::uint64_t scalar_carry_ = 0;
  std::uint64_t hex_carry_ = 0;  // the next block's first bytes that must be hex digits
  std::size_t last_opening_ = 0;
  bool need_utf8_ = false;
  bool utf8_ = true;
  bool scan_fault_ = false;
  std::size_t checked_ = 0;  // the UTF-8 before this has passed the check (portable form)
  std::array<BlockMasks, kTurnBlocks> masks_{};
  Padded tail_{};
  std::array<std::uint64_t, kTurnBlocks> token_bits_{};  // each block's tokens

  // The offsets of the tokens scanned and not yet parsed, and room for a writer's stores past them.
  std::array<std::uint32_t, kTurnBlocks * kBlock + scan::kWriteSlack> tokens_{};
  std::size_t token_count_ = 0;
  std::size_t token_next_ = 0;
};

// Reads the content from start on into data, whose content it becomes; kernel describes the blocks.
Reader::Verdict Read(JSONDocumentData& data, std::unique_ptr<FileContent> content,
                     std::size_t start, bool scalar_root, bool need_utf8,
                     const scan::Kernel& kernel) {
  const std::size_t size = content->size();
  data.bytes = content->view().data();
  data.content = std::move(content);
  if (start > size) return {true, false};
  if (size > kMaxBytes)
    return {!need_utf8 || IsValidUtf8(data.content->view().substr(start)), false};
  return Reader(data, *data.content, kernel).Run(start, scalar_root, need_utf8);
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

JSONKind JSONValue::Kind() const noexcept { return doc_ ? doc_->KindAt(index_) : JSONKind::Null; }

namespace {

inline bool IsNumberByte(char c) noexcept {
  return IsDigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.' || c == 'e' ||
         c == 'E';
}

}  // namespace

std::string_view JSONDocumentData::TextAt(std::uint32_t index) const {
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

std::string_view JSONDocumentData::StringAt(std::uint32_t quote_offset) const {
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
  const auto length = static_cast<std::size_t>(quote - first);
  if (!escaped) return {first, length};
  const auto found = decoded.find(quote_offset);
  if (found != decoded.end()) return found->second;
  std::string out(length, '\0');
  out.resize(DecodeEscapes(reinterpret_cast<const unsigned char*>(first), length,
                           reinterpret_cast<unsigned char*>(out.data())));
  return decoded.emplace(quote_offset, std::move(out)).first->second;
}

std::string_view JSONDocumentData::NameAt(std::uint32_t index) const {
  // Back from the value: blanks, the colon, blanks, the name's closing quote. No quote inside a
  // name stands unescaped, so its opening quote is the first unescaped one before that; a quote is
  // escaped when an odd number of backslashes stand before it.
  const char* p = bytes + slots[index] - 1;
  while (*p != ':') --p;
  --p;
  while (*p != '"') --p;
  for (;;) {
    --p;
    while (*p != '"') --p;
    const char* run = p;
    while (run[-1] == '\\') --run;
    if ((p - run) % 2 == 0) break;
    p = run;
  }
  return StringAt(static_cast<std::uint32_t>(p - bytes));
}

std::string_view JSONValue::Text() const {
  if (!doc_ || doc_->IsContainerAt(index_)) return {};
  return doc_->TextAt(index_);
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
  if (!IsObject()) return {nullptr, 0, 0};
  return {doc_, index_ + 2, doc_->slots[index_ + 1]};
}

JSONValue::ElementRange JSONValue::Elements() const noexcept {
  if (!IsArray()) return {nullptr, 0, 0};
  return {doc_, index_ + 2, doc_->slots[index_ + 1]};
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

JSONDocument::JSONDocument(JSONDocument&&) noexcept = default;
JSONDocument& JSONDocument::operator=(JSONDocument&&) noexcept = default;
JSONDocument::~JSONDocument() = default;

void JSONDocument::DataDeleter::operator()(JSONDocumentData* data) const noexcept { delete data; }

JSONDocument JSONDocument::Parse(std::string bytes, std::size_t start) {
  return Parse(std::move(bytes), start, scan::WidestKernel());
}

JSONDocument JSONDocument::Parse(std::string bytes, std::size_t start, const scan::Kernel& kernel) {
  auto content = std::make_unique<ExactCopy>(bytes);
  bytes = std::string();
  JSONDocument document;
  document.data_.reset(new JSONDocumentData);
  if (!Read(*document.data_, std::move(content), start, false, false, kernel).json) {
    document.data_.reset();
  }
  return document;
}

std::optional<JSONDocument> JSONDocument::ParseUtf8(std::unique_ptr<FileContent> content,
                                                    std::size_t start) {
  return ParseUtf8(std::move(content), start, scan::WidestKernel());
}

std::optional<JSONDocument> JSONDocument::ParseUtf8(std::unique_ptr<FileContent> content,
                                                    std::size_t start, const scan::Kernel& kernel) {
  JSONDocument document;
  document.data_.reset(new JSONDocumentData);
  const Reader::Verdict verdict =
      Read(*document.data_, std::move(content), start, false, true, kernel);
  if (!verdict.utf8) return std::nullopt;
  if (!verdict.json) document.data_.reset();
  return document;
}

bool JSONDocument::IsValidJSON(std::string_view text) {
  return IsValidJSON(text, scan::WidestKernel());
}

bool JSONDocument::IsValidJSON(std::string_view text, const scan::Kernel& kernel) {
  auto content = std::make_unique<ExactCopy>(text);
  JSONDocumentData data;
  return Read(data, std::move(content), 0, true, false, kernel).json;
}

JSONValue JSONDocument::Root() const noexcept {
  return data_ ? JSONValue(data_.get(), 0) : JSONValue();
}

}  // namespace orbelin
