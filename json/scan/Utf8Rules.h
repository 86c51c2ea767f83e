// The rules of UTF-8, checked a vector at a time: written once, over the vector operations that
// each wide form supplies, and built in each form's own file for its own instructions.
//
// The form's file includes this header once, inside its target region, after it has defined in
// namespace orbelin::scan::ORBELIN_SCAN_FORM (which it names in that macro):
//   Vector, Mask, kWidth    a vector of kWidth bytes, and a compare's result: a vector of 0x00 and
//                           0xFF bytes, or a bit a byte
//   Splat(c)                a vector of one byte repeated
//   Equal, SignedLess       compares, byte by byte; SignedLess takes the bytes as signed
//   Max, SubtractSaturated  unsigned, byte by byte
//   And, Or, Xor, AndNot    of vectors and of masks; AndNot(a, b) is b without a
//   Back<k>(v, before)      v's bytes k places back: before's last k bytes, then v's first ones
//   Bits(mask)              a bit for each byte, byte i to bit i
// The copy is then the form's own, in its namespace, and no other code is ever linked to it. For
// the same reason this header includes nothing: the form's file includes what it needs before its
// target region opens, so that nothing else is built for those instructions.

namespace orbelin::scan::ORBELIN_SCAN_FORM {

// Where the bytes of v break the rules of UTF-8, each byte judged with the three before it, so a
// sequence may run on from the vector before v, whose last three bytes are all that is looked at.
inline Mask Utf8Faults(Vector v, Vector before) noexcept {
  const Vector back1 = Back<1>(v, before);
  // Nonzero in each byte that the bytes before it want to be a continuation byte: a two-byte lead
  // one back, a three-byte lead up to two back, a four-byte lead up to three back. Never above
  // 0x7F, so a signed compare tells which are nonzero.
  const Vector wanted = Or(SubtractSaturated(back1, Splat(0xBF)),
                           Or(SubtractSaturated(Back<2>(v, before), Splat(0xDF)),
                              SubtractSaturated(Back<3>(v, before), Splat(0xEF))));
  // Signed, 0x80 to 0xBF are the bytes below -64; below -96 is 0x80 to 0x9F, below -112 is 0x80
  // to 0x8F.
  const Mask continuation = SignedLess(v, Splat(0xC0));
  const Mask below_a0 = SignedLess(v, Splat(0xA0));
  const Mask below_90 = SignedLess(v, Splat(0x90));
  // Continuation bytes exactly where leads want them.
  Mask faults = Xor(SignedLess(Splat(0), wanted), continuation);
  // Bytes that never occur: 0xC0, 0xC1 (overlong leads) and 0xF5 to 0xFF.
  faults = Or(faults, Equal(And(v, Splat(0xFE)), Splat(0xC0)));
  faults = Or(faults, Equal(Max(v, Splat(0xF5)), v));
  // The second bytes that rule out overlong forms, surrogates and code points past U+10FFFF.
  faults = Or(faults, And(Equal(back1, Splat(0xE0)), below_a0));
  faults = Or(faults, AndNot(below_a0, Equal(back1, Splat(0xED))));
  faults = Or(faults, And(Equal(back1, Splat(0xF0)), below_90));
  faults = Or(faults, AndNot(below_90, Equal(back1, Splat(0xF4))));
  return faults;
}

// Whether the last three bytes of v hold a lead byte, which may want bytes of the vector after.
inline bool MayWantMore(Vector v) noexcept {
  return (Bits(Equal(Max(v, Splat(0xC0)), v)) >> (kWidth - 3)) != 0;
}

}  // namespace orbelin::scan::ORBELIN_SCAN_FORM
