// The SSE2 and AVX2 forms, written once: a block's eight masks and its UTF-8 check over the few
// vector operations each width supplies (Sse2.cpp with 16-byte vectors, Avx2.cpp with 32-byte
// ones). Each mask is made a vector at a time, and the vectors' bits are then put side by side
// into the block's 64; the UTF-8 check runs only where a block holds a byte from 0x80 up or a
// sequence runs on into it.
//
// Two ways of making the masks: ByCompares, with Equal and a few compares, where the escape masks
// are made only where a backslash can matter; and, for a width with a byte shuffle, the table
// lookups of ClassLookup.h. Two ways of checking UTF-8: DescribeCheckingEachBlock checks it by the
// rules of Utf8Rules.h, block by block, and DescribeThenCheckRun by a check of the whole run it is
// given (AVX2 gives it the table lookups of Utf8Lookup.h). Each width's file picks the ones it
// wants.
//
// The width's file includes this header once, inside its target region, after Utf8Rules.h, with
// the operations Utf8Rules.h lists (where Mask is Vector), and with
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

inline Vector Blank(Vector v) noexcept {
  return Or(Or(Equal(v, Splat(' ')), Equal(v, Splat('\n'))),
            Or(Equal(v, Splat('\r')), Equal(v, Splat('\t'))));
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

// The masks by compares: the masks of the block at out[block] from its vectors.
struct ByCompares {
  void operator()(const Vector (&parts)[kParts], BlockMasks* out,
                  std::size_t block) const noexcept {
    BlockMasks& masks = out[block];
    masks.quote = BlockBits<Is<'"'>>(parts);
    masks.backslash = BlockBits<Is<'\\'>>(parts);
    masks.blanks = BlockBits<Blank>(parts);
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
};

// The block's vectors from p on.
inline void LoadBlock(const unsigned char* p, Vector (&parts)[kParts]) noexcept {
  for (std::size_t i = 0; i < kParts; ++i) parts[i] = Load(p + (i * kWidth));
}

// Checks the UTF-8 of the whole run at once, after the run's masks are made (by MasksOf), with no
// branch on each block: check_run(p, vectors, last) is whether the `vectors` vectors from p on
// hold, last being the vector before them. Only a run of ASCII alone, after a sequence that is
// complete, skips it.
template <class MasksOf, bool (*check_run)(const unsigned char*, std::size_t, Vector)>
inline bool DescribeThenCheckRun(const unsigned char* p, std::size_t blocks,
                                 const unsigned char* before, bool check_utf8,
                                 BlockMasks* out) noexcept {
  const Vector last = before != nullptr ? LoadBefore(before) : Splat(0);
  const MasksOf masks_of;
  Vector high = Splat(0);
  Vector parts[kParts];
  for (std::size_t block = 0; block < blocks; ++block) {
    LoadBlock(p + (block * kBlock), parts);
    masks_of(parts, out, block);
    for (const Vector part : parts) high = Or(high, part);
  }
  if (!check_utf8 || (Bits(high) == 0 && !MayWantMore(last))) return true;
  return check_run(p, blocks * kParts, last);
}

// Checks UTF-8 by its rules, which cost more: only on the blocks that hold a byte from 0x80 up or
// that a sequence runs on into, stopping at the first that fails. The masks are made by MasksOf.
template <class MasksOf>
inline bool DescribeCheckingEachBlock(const unsigned char* p, std::size_t blocks,
                                      const unsigned char* before, bool check_utf8,
                                      BlockMasks* out) noexcept {
  Vector last = before != nullptr ? LoadBefore(before) : Splat(0);
  bool pending = MayWantMore(last);
  const MasksOf masks_of;
  Vector parts[kParts];
  for (std::size_t block = 0; block < blocks; ++block) {
    LoadBlock(p + (block * kBlock), parts);
    masks_of(parts, out, block);
    Vector high = parts[0];
    for (std::size_t i = 1; i < kParts; ++i) high = Or(high, parts[i]);
    if (check_utf8 && (pending || Bits(high) != 0)) {
      Mask faults = Utf8Faults(parts[0], last);
      for (std::size_t i = 1; i < kParts; ++i)
        faults = Or(faults, Utf8Faults(parts[i], parts[i - 1]));
      if (Bits(faults) != 0) return false;
      pending = MayWantMore(parts[kParts - 1]);
    } else {
      pending = false;
    }
    last = parts[kParts - 1];
  }
  return true;
}

}  // namespace orbelin::scan::ORBELIN_SCAN_FORM
