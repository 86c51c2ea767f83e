// The rules of UTF-8 by table lookups, for the forms that can look up sixteen bytes at once in a
// vector (a byte shuffle): the same verdict as Utf8Rules.h in about a third of the operations.
//
// Each byte is judged with the one before it by three lookups of sixteen entries each: by the high
// and the low half of the byte before, and by the high half of the byte itself. Each entry holds a
// bit for every kind of fault its half can take part in, so a fault is a bit that all three
// lookups set. The lookups see one byte back only, so they cannot tell a second or third
// continuation byte of a three- or four-byte sequence from a stray one: they mark every
// continuation byte that follows another with one bit (kTwoContinuations). A separate step marks
// the bytes that a lead two or three bytes back wants to be continuation bytes, in the same bit.
// The two marks cancel where they meet; a mark left alone is a fault.
//
// The form's file includes this header beside Utf8Rules.h (whose MayWantMore it still uses),
// inside its target region, with the operations Utf8Rules.h lists and also:
//   Table(t)          a vector holding the 16 bytes of t in each of its 16-byte lanes
//   Lookup(table, v)  each byte of v (0 to 15) replaced by that entry of the table's lane
//   HighHalves(v)     each byte of v shifted right by four bits
//   NonZero(v)        a Mask of v's bytes that are not zero
// Like Utf8Rules.h it includes nothing, and each form builds a copy of its own.

namespace orbelin::scan::ORBELIN_SCAN_FORM {

namespace utf8_lookup {

// The kinds of fault, a bit each. Two continuation bytes in a row are a fault unless a three- or
// four-byte lead wants them; that bit is the top one, where the wanting is marked.
inline constexpr unsigned char kTooShort = 1 << 0;      // a lead, then no continuation byte
inline constexpr unsigned char kTooLong = 1 << 1;       // a continuation byte after ASCII
inline constexpr unsigned char kOverlong3 = 1 << 2;     // E0 then 80 to 9F
inline constexpr unsigned char kTooLarge = 1 << 3;      // past U+10FFFF: F4 then 90 up, or F5 up
inline constexpr unsigned char kSurrogate = 1 << 4;     // ED then A0 to BF
inline constexpr unsigned char kOverlong2 = 1 << 5;     // C0 or C1
inline constexpr unsigned char kTooLarge1000 = 1 << 6;  // F5 up then 80 to 8F
inline constexpr unsigned char kOverlong4 = 1 << 6;     // F0 then 80 to 8F
inline constexpr unsigned char kTwoContinuations = 1 << 7;
inline constexpr unsigned char kCarry = kTooShort | kTooLong | kTwoContinuations;

// By the high half of the byte before.
inline constexpr unsigned char kBeforeHigh[16] = {
    // 0 to 7: ASCII
    kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
    // 8 to B: continuation bytes
    kTwoContinuations, kTwoContinuations, kTwoContinuations, kTwoContinuations,
    // C, D: two-byte leads; E: three-byte leads; F: four-byte leads and bytes that never occur
    kTooShort | kOverlong2, kTooShort, kTooShort | kOverlong3 | kSurrogate,
    kTooShort | kTooLarge | kTooLarge1000 | kOverlong4};

// By the low half of the byte before.
inline constexpr unsigned char kBeforeLow[16] = {
    kCarry | kOverlong3 | kOverlong2 | kOverlong4,  // C0, E0, F0
    kCarry | kOverlong2,                            // C1
    kCarry,
    kCarry,                                           //
    kCarry | kTooLarge,                               // F4
    kCarry | kTooLarge | kTooLarge1000,               // F5 up
    kCarry | kTooLarge | kTooLarge1000,               //
    kCarry | kTooLarge | kTooLarge1000,               //
    kCarry | kTooLarge | kTooLarge1000,               //
    kCarry | kTooLarge | kTooLarge1000,               //
    kCarry | kTooLarge | kTooLarge1000,               //
    kCarry | kTooLarge | kTooLarge1000,               //
    kCarry | kTooLarge | kTooLarge1000,               //
    kCarry | kTooLarge | kTooLarge1000 | kSurrogate,  // ED
    kCarry | kTooLarge | kTooLarge1000,               //
    kCarry | kTooLarge | kTooLarge1000};

// By the high half of the byte itself.
inline constexpr unsigned char kHigh[16] = {
    // 0 to 7: ASCII
    kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
    // 8: 80 to 8F
    kTooLong | kOverlong2 | kTwoContinuations | kOverlong3 | kTooLarge1000 | kOverlong4,
    // 9: 90 to 9F
    kTooLong | kOverlong2 | kTwoContinuations | kOverlong3 | kTooLarge,
    // A, B: A0 to BF
    kTooLong | kOverlong2 | kTwoContinuations | kSurrogate | kTooLarge,
    kTooLong | kOverlong2 | kTwoContinuations | kSurrogate | kTooLarge,
    // C to F: leads
    kTooShort, kTooShort, kTooShort, kTooShort};

}  // namespace utf8_lookup

// Where the bytes of v break the rules of UTF-8, each byte judged with the three before it, which
// back1, back2 and back3 hold: v's bytes one, two and three places back. A byte that breaks them is
// not zero here.
inline Vector Utf8FaultBytesAfter(Vector v, Vector back1, Vector back2, Vector back3) noexcept {
  using namespace utf8_lookup;
  const Vector low_halves = Splat(0x0F);
  const Vector faults = And(And(Lookup(Table(kBeforeHigh), HighHalves(back1)),
                                Lookup(Table(kBeforeLow), And(back1, low_halves))),
                            Lookup(Table(kHigh), HighHalves(v)));
  // 0x80 where a three-byte lead two back or a four-byte lead three back wants a continuation
  // byte here: from E0 up less 0x60, and from F0 up less 0x70, is from 0x80 up.
  const Vector wanted = And(Or(SubtractSaturated(back2, Splat(0xE0 - 0x80)),
                               SubtractSaturated(back3, Splat(0xF0 - 0x80))),
                            Splat(0x80));
  return Xor(faults, wanted);
}

// The same where the vector before gives the bytes before v's first ones.
inline Vector Utf8FaultBytes(Vector v, Vector before) noexcept {
  return Utf8FaultBytesAfter(v, Back<1>(v, before), Back<2>(v, before), Back<3>(v, before));
}

// Whether the UTF-8 of the `vectors` vectors from p on holds, last being the vector before them.
// Past the first vector the bytes before each are loaded again from where they lie, one, two and
// three places back, which costs less than moving them across from the vector before. The faults
// are gathered and tested once, with no branch on each vector: in a text that mixes bytes from
// 0x80 up with ASCII, a branch on each block would be mispredicted about as often as not, and cost
// more than the check.
inline bool Utf8HoldsByLookup(const unsigned char* p, std::size_t vectors, Vector last) noexcept {
  if (vectors == 0) return true;
  Vector faults = Utf8FaultBytes(Load(p), last);
  for (std::size_t i = 1; i < vectors; ++i) {
    const unsigned char* const q = p + (i * kWidth);
    faults = Or(faults, Utf8FaultBytesAfter(Load(q), Load(q - 1), Load(q - 2), Load(q - 3)));
  }
  return Bits(NonZero(faults)) == 0;
}

}  // namespace orbelin::scan::ORBELIN_SCAN_FORM
