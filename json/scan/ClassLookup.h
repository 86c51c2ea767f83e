// A block's masks by table lookups, for the forms that can look up sixteen bytes at once in a
// vector (a byte shuffle): about half the operations of the compares of VectorScan.h, and no
// branch on where the backslashes are.
//
// The escape letters, the hex digits and the control bytes come from two lookups of sixteen
// entries, by the byte's high half and by its low half, and'ed. Each of those classes is the bytes
// of a few high halves, each high half with its own set of low halves; the high halves that share
// a set are a group, and each group is a bit of the entries, set in the entry of each of its high
// halves and of each of its low halves. A bit left after the and is a group that holds the byte.
// Blanks and operators are each looked up by the low half alone: no two of them share one (once
// '[' and ']' are folded onto '{' and '}' by setting the bit 0x20), so a byte is one of them
// exactly where it equals its entry. The fold also makes ',' and ':' of the control bytes 0x0C and
// 0x1A, which are then taken out.
//
// The form's file includes this header beside VectorScan.h, inside its target region, with the
// operations VectorScan.h and Utf8Lookup.h list, where Lookup gives 0 for a byte of v from 0x80
// up and looks up the others by their low half, and also:
//   AddSaturated(a, b)   unsigned, byte by byte
// Bits reads the top bit of each byte. Like VectorScan.h it includes nothing, and each form builds
// a copy of its own.

namespace orbelin::scan::ORBELIN_SCAN_FORM {

namespace class_lookup {

// The bits of the two lookups' entries: the escape letters' groups on top, so that adding
// kEscapeLetterCarry carries any of them into the top bit; the control bytes' one group; the hex
// digits' groups.
inline constexpr unsigned kEscapeLetterBits = 0xF0;
inline constexpr unsigned kEscapeLetterCarry = 0x80 - (kEscapeLetterBits & -kEscapeLetterBits);
inline constexpr unsigned kControlBits = 0x08;
inline constexpr unsigned kHexBits = 0x03;

// An entry that no byte equals: its own lookup gives 0 for the bytes from 0x80 up.
inline constexpr unsigned char kNone = 0x80;

struct Tables {
  unsigned char by_high[16]{};
  unsigned char by_low[16]{};
  unsigned char blanks[16]{};
  unsigned char operators[16]{};
  bool fits = true;  // whether every class found bits enough, and no two blanks or operators clash

  // Gives each group of the class's high halves a bit of bits, lowest first.
  constexpr void AddGroups(bool (*is)(unsigned char), unsigned bits) {
    std::array<unsigned, 16> lows_of{};  // the set of low halves of each high half, a bit each
    for (unsigned byte = 0; byte < 0x80; ++byte) {
      if (is(static_cast<unsigned char>(byte))) lows_of.at(byte >> 4) |= 1U << (byte & 15);
    }
    std::array<unsigned, 16> bit_of{};  // the bit of each high half's group
    for (unsigned high = 0; high < 16; ++high) {
      if (lows_of.at(high) == 0) continue;
      for (unsigned earlier = 0; earlier < high && bit_of.at(high) == 0; ++earlier) {
        if (lows_of.at(earlier) == lows_of.at(high)) bit_of.at(high) = bit_of.at(earlier);
      }
      if (bit_of.at(high) == 0) {
        fits = fits && bits != 0;
        bit_of.at(high) = bits & (~bits + 1);
        bits &= bits - 1;
      }
      by_high[high] = static_cast<unsigned char>(by_high[high] | bit_of.at(high));
      for (unsigned low = 0; low < 16; ++low) {
        if ((lows_of.at(high) >> low & 1U) != 0) {
          by_low[low] = static_cast<unsigned char>(by_low[low] | bit_of.at(high));
        }
      }
    }
  }

  // The entry of each low half: the byte of the class with that low half, or kNone.
  constexpr void AddByLow(unsigned char (&entries)[16], bool (*is)(unsigned char), unsigned fold) {
    for (unsigned char& entry : entries) entry = kNone;
    for (unsigned byte = 0; byte < 0x80; ++byte) {
      if (!is(static_cast<unsigned char>(byte))) continue;
      const auto folded = static_cast<unsigned char>(byte | fold);
      fits = fits && (entries[byte & 15] == kNone || entries[byte & 15] == folded);
      entries[byte & 15] = folded;
    }
  }

  constexpr Tables() {
    AddGroups(IsEscapeLetter, kEscapeLetterBits);
    AddGroups([](unsigned char c) { return c < 0x20; }, kControlBits);
    AddGroups([](unsigned char c) { return HexValue(c) >= 0; }, kHexBits);
    AddByLow(blanks, IsBlank, 0);
    AddByLow(operators, IsOperator, 0x20);
  }
};
inline constexpr Tables kTables;
static_assert(kTables.fits, "the classes take more bits than the entries have");

// What the lookups give a byte, as the vector code works it out.
constexpr unsigned Both(unsigned char c) {
  return c < 0x80 ? kTables.by_high[c >> 4] & kTables.by_low[c & 15] : 0;
}
constexpr bool LooksUpRight() {
  for (unsigned byte = 0; byte < 0x100; ++byte) {
    const auto c = static_cast<unsigned char>(byte);
    const bool ascii = c < 0x80;
    const bool operator_entry = ascii && kTables.operators[c & 15] == (c | 0x20);
    if (((Both(c) & kEscapeLetterBits) != 0) != (ascii && IsEscapeLetter(c)) ||
        (Both(c) == kControlBits) != (c < 0x20) ||
        ((Both(c) & kHexBits) != 0) != (ascii && HexValue(c) >= 0) ||
        (ascii && kTables.blanks[c & 15] == c) != IsBlank(c) ||
        (operator_entry && c >= 0x20) != (ascii && IsOperator(c))) {
      return false;
    }
  }
  return true;
}
static_assert(LooksUpRight(), "the lookups give every byte its classes");

}  // namespace class_lookup

// The lookup tables in vectors, made once for a run of blocks. The constructor is written out, so
// that it is built inside the form's target region, as an implicit one would not be.
struct ClassLookup {
  Vector by_high;
  Vector by_low;
  Vector blanks;
  Vector operators;

  ClassLookup() noexcept
      : by_high(Table(class_lookup::kTables.by_high)),
        by_low(Table(class_lookup::kTables.by_low)),
        blanks(Table(class_lookup::kTables.blanks)),
        operators(Table(class_lookup::kTables.operators)) {}

  // The masks of the block at out[block] from its vectors, each vector's bits stored straight into
  // their part of the mask.
  void operator()(const Vector (&parts)[kParts], BlockMasks* out,
                  std::size_t block) const noexcept {
    using namespace class_lookup;
    BlockMasks& masks = out[block];
    for (std::size_t i = 0; i < kParts; ++i) {
      const Vector v = parts[i];
      const Vector both = And(Lookup(by_high, HighHalves(v)), Lookup(by_low, v));
      const Vector control = Equal(both, Splat(kControlBits));
      Put(masks.quote, i, Bits(Equal(v, Splat('"'))));
      Put(masks.backslash, i, Bits(Equal(v, Splat('\\'))));
      Put(masks.control, i, Bits(control));
      Put(masks.blanks, i, Bits(Equal(Lookup(blanks, v), v)));
      Put(masks.operators, i,
          Bits(AndNot(control, Equal(Lookup(operators, v), Or(v, Splat(0x20))))));
      Put(masks.escape_letters, i, Bits(AddSaturated(both, Splat(kEscapeLetterCarry))));
      Put(masks.u, i, Bits(Equal(v, Splat('u'))));
      Put(masks.hex, i, Bits(AddSaturated(And(both, Splat(kHexBits)), Splat(0x7F))));
    }
  }

  // Stores the bits of a block's part i, a vector's, into their place in the mask.
  static void Put(std::uint64_t& mask, std::size_t i, std::uint64_t bits) noexcept {
    std::memcpy(reinterpret_cast<char*>(&mask) + (i * kWidth / 8), &bits, kWidth / 8);
  }
};

}  // namespace orbelin::scan::ORBELIN_SCAN_FORM
