// The SSE2 and AVX2 forms, written once: a block's eight masks and its UTF-8 check over the few
// vector operations each width supplies (Sse2.cpp with 16-byte vectors, Avx2.cpp with 32-byte
// ones). Equal and a few compares make each mask a vector at a time; the vectors' bits are then
// put side by side into the block's 64. The escape masks are made only where a backslash can
// matter, and the UTF-8 check only where a block holds a byte from 0x80 up or a sequence runs on
// into it.
//
// The width's file includes this header once, inside its target region, after Utf8Rules.h (and
// Utf8Lookup.h where it has a byte shuffle), with ORBELIN_SCAN_UTF8 naming the UTF-8 check it
// takes (Utf8Faults or Utf8FaultsByLookup), with the operations Utf8Rules.h lists (where Mask is
// Vector), and with
//   kUtf8ByRun        whether the check runs over the whole run of blocks with no branch on each
//                     block (for a cheap check: Utf8FaultsByLookup), or block by block only where
//                     a block has bytes from 0x80 up (for a costly one)
//   Load(p)           a vector of the bytes from p on
//   LoadBefore(p)     a vector whose last 16 bytes are the 16 from p on
// Like Utf8Rules.h, it includes nothing, and each width builds a copy of its own.

namespace orbelin::scan::ORBELIN_SCAN_FORM {

// A block's vectors.
inline constexpr std::size_t kParts = kBlock / kWidth;

// A test's bits over a block's vectors, the vectors' bits side by side.
template <Vector (*test)(Vector)>
inline std::uint64_t BlockBits(const Vector (&parts)[kParts]) noexcept {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < kParts; ++i) bits |= Bits(test(parts[i])) << (i * kWidth);
  return bits;
}

template <unsigned char c>
inline Vector Is(Vector v) noexcept {
  return Equal(v, Splat(c));
}

// max(v, 0x1F) is 0x1F exactly for the bytes 0x00 to 0x1F, compared unsigned.
inline Vector Control(Vector v) noexcept {
  const Vector top = Splat(0x1F);
  return Equal(Max(v, top), top);
}

// '[' | 0x20 is '{' and ']' | 0x20 is '}'; no other byte gives either.
inline Vector Operators(Vector v) noexcept {
  const Vector folded = Or(v, Splat(0x20));
  return Or(Or(Equal(folded, Splat('{')), Equal(folded, Splat('}'))),
            Or(Equal(v, Splat(',')), Equal(v, Splat(':'))));
}

// The bytes that may follow a backslash.
inline Vector EscapeLetters(Vector v) noexcept {
  Vector hits = Splat(0);
  for (const char letter : kEscapeLetters) {
    hits = Or(hits, Equal(v, Splat(static_cast<unsigned char>(letter))));
  }
  return hits;
}

// Digits, then a-f after folding A-F onto them; signed compares bound ranges below 0x80.
inline Vector InRange(Vector v, unsigned char lo, unsigned char hi) noexcept {
  return And(SignedLess(Splat(static_cast<unsigned char>(lo - 1)), v),
             SignedLess(v, Splat(static_cast<unsigned char>(hi + 1))));
}
inline Vector Hex(Vector v) noexcept {
  return Or(InRange(v, '0', '9'), InRange(Or(v, Splat(0x20)), 'a', 'f'));
}

// The masks of the block at out[block] from its vectors.
inline void DescribeBlock(const Vector (&parts)[kParts], BlockMasks* out,
                          std::size_t block) noexcept {
  BlockMasks& masks = out[block];
  masks.quote = BlockBits<Is<'"'>>(parts);
  masks.backslash = BlockBits<Is<'\\'>>(parts);
  masks.space = BlockBits<Is<' '>>(parts);
  masks.control = BlockBits<Control>(parts);
  masks.operators = BlockBits<Operators>(parts);
  if (block == 0 || NeedsEscapeMasks(masks.backslash, out[block - 1].backslash)) {
    masks.escape_letters = BlockBits<EscapeLetters>(parts);
    masks.u = BlockBits<Is<'u'>>(parts);
    masks.hex = BlockBits<Hex>(parts);
  } else {
    masks.escape_letters = masks.u = masks.hex = 0;
  }
}

// The block's vectors from p on.
inline void LoadBlock(const unsigned char* p, Vector (&parts)[kParts]) noexcept {
  for (std::size_t i = 0; i < kParts; ++i) parts[i] = Load(p + (i * kWidth));
}

// The faults of the block's UTF-8, last being the vector before it.
inline Mask BlockUtf8Faults(const Vector (&parts)[kParts], Vector last) noexcept {
  Mask faults = ORBELIN_SCAN_UTF8(parts[0], last);
  for (std::size_t i = 1; i < kParts; ++i) {
    faults = Or(faults, ORBELIN_SCAN_UTF8(parts[i], parts[i - 1]));
  }
  return faults;
}

// A cheap check runs over the whole run of blocks with no branch on where its bytes from 0x80 up
// are: in a text that mixes them with ASCII, a branch on each block would be mispredicted about as
// often as not, and cost more than the check. Only a run of ASCII alone, after a sequence that is
// complete, skips it.
inline bool DescribeCheckingTheRun(const unsigned char* p, std::size_t blocks, Vector before,
                                   bool check_utf8, BlockMasks* out) noexcept {
  Vector high = Splat(0);
  Vector parts[kParts];
  for (std::size_t block = 0; block < blocks; ++block) {
    LoadBlock(p + (block * kBlock), parts);
    DescribeBlock(parts, out, block);
    for (const Vector part : parts) high = Or(high, part);
  }
  if (!check_utf8 || (Bits(high) == 0 && !MayWantMore(before))) return true;
  Mask faults = Splat(0);
  Vector last = before;
  for (std::size_t block = 0; block < blocks; ++block) {
    LoadBlock(p + (block * kBlock), parts);
    faults = Or(faults, BlockUtf8Faults(parts, last));
    last = parts[kParts - 1];
  }
  return Bits(faults) == 0;
}

// A costly check runs only on the blocks that hold a byte from 0x80 up or that a sequence runs on
// into, and stops at the first that fails.
inline bool DescribeCheckingEachBlock(const unsigned char* p, std::size_t blocks, Vector before,
                                      bool check_utf8, BlockMasks* out) noexcept {
  Vector last = before;
  bool pending = MayWantMore(last);
  Vector parts[kParts];
  for (std::size_t block = 0; block < blocks; ++block) {
    LoadBlock(p + (block * kBlock), parts);
    DescribeBlock(parts, out, block);
    Vector high = parts[0];
    for (std::size_t i = 1; i < kParts; ++i) high = Or(high, parts[i]);
    if (check_utf8 && (pending || Bits(high) != 0)) {
      if (Bits(BlockUtf8Faults(parts, last)) != 0) return false;
      pending = MayWantMore(parts[kParts - 1]);
    } else {
      pending = false;
    }
    last = parts[kParts - 1];
  }
  return true;
}

inline bool DescribeVectors(const unsigned char* p, std::size_t blocks, const unsigned char* before,
                            bool check_utf8, BlockMasks* out) noexcept {
  const Vector last = before != nullptr ? LoadBefore(before) : Splat(0);
  if constexpr (kUtf8ByRun) {
    return DescribeCheckingTheRun(p, blocks, last, check_utf8, out);
  } else {
    return DescribeCheckingEachBlock(p, blocks, last, check_utf8, out);
  }
}

}  // namespace orbelin::scan::ORBELIN_SCAN_FORM
