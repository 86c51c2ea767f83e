// The wide block scan's groups, written once over the few operations each vector width supplies:
// a group is a block in each 64-bit lane of a vector, eight with AVX-512 (WideBlockScan.cpp), four
// with AVX2 (WideBlockScanAvx2.cpp). Within a block every step is the block scan's own, from
// BlockBits.h. What goes on from one block to the next is worked out for the group's blocks
// together: each block's part is found as if nothing came before it, and the lanes are then
// joined, a bit each, in a mask of kLanes bits.
//
// The width's file includes this header once, inside its target region, after BlockBits.h, with
// these defined in namespace orbelin::ORBELIN_WIDE_FORM (which it names in that macro):
//   Lanes, kLanes               a vector of kLanes 64-bit lanes with the operators of a word
//                               acting on each lane and on each lane alone (GCC's and Clang's
//                               vector types), and how many
//   NonZero(a), TopSet(a)       a lane mask (bit k for lane k) of the lanes that are not zero, and
//                               of those whose top bit is set
//   Below(a, b)                 a lane mask of the lanes where a is below b, unsigned
//   Where(lanes, value)         value in the lanes of the lane mask, zero in the others
//   Lane(a, k)                  lane k
//   InsideQuotes(a)             BlockBits.h's PrefixXor of each lane, in as few steps as the
//                               width can take
//   FromLaneBefore(a, before)   the lanes moved up by one, the first taking before's last
//   Transpose(masks, columns)   the group's masks, a block a row, into a vector a mask, in the
//                               order of BlockMasks
//   Store(to, a)                the lanes written from to on
// Like BlockBits.h it includes nothing, and each width builds a copy of its own.

namespace orbelin::ORBELIN_WIDE_FORM {
// Of the width's file alone, as its operations are: this header is a part of that file, included
// once, and the scan is then built as one function there, as it was before it was shared.
namespace {  // NOLINT(cert-dcl59-cpp)

inline constexpr unsigned kAllLanes = (1U << kLanes) - 1;
inline constexpr unsigned kLastLane = 1U << (kLanes - 1);

// For a lane mask, what each block gets from the one before it: the first lane taking bit.
inline unsigned FromLaneBefore(unsigned lanes, unsigned bit) noexcept {
  return ((lanes << 1) | bit) & kAllLanes;
}

// The group's masks, a vector a mask, a block a lane.
struct GroupMasks {
  Lanes quote, backslash, control, blanks, operators, escape_letters, u, hex;
};
inline GroupMasks MasksOfGroup(const scan::BlockMasks* masks) noexcept {
  Lanes columns[8];
  Transpose(masks, columns);
  return {.quote = columns[0],
          .backslash = columns[1],
          .control = columns[2],
          .blanks = columns[3],
          .operators = columns[4],
          .escape_letters = columns[5],
          .u = columns[6],
          .hex = columns[7]};
}

// What the block before a group hands on to it: a scalar that runs on and the bytes that must be
// hex digits, in the last lane of a vector; whether its last byte is escaped (1 or 0) and whether
// it ends inside a string (all lanes' bits or 0), as lane masks.
struct GroupCarries {
  Lanes scalar;
  Lanes hex;
  unsigned escape;
  unsigned string;
};

// Scans the group of blocks from masks on, the first at offset at, into tokens, and hands on what
// the next group needs. False, with nothing written or handed on, where a block is backslashes
// alone or the group holds a fault: those the block scan takes a block at a time.
inline bool ScanGroup(const scan::BlockMasks* masks, std::size_t at, GroupCarries& carries,
                      std::size_t& last_opening, std::uint64_t* tokens) noexcept {
  using namespace block_bits;
  const GroupMasks m = MasksOfGroup(masks);

  // Each block must know whether the block before it ends in a run of backslashes of odd length.
  // Such a run starts inside the block before, so that block tells it alone, with no carry from
  // further back; the one exception is a block of 64 backslashes, whose run goes on from the block
  // before it. A group holding one is left to the block scan.
  if (NonZero(~m.backslash) != kAllLanes) return false;
  const unsigned ends_odd = Below(OddRunsThroughEnd(m.backslash, Lanes{}), m.backslash);
  const Lanes escaped =
      EscapedBytes(m.backslash, Where(FromLaneBefore(ends_odd, carries.escape), 1));

  // Inside strings: each block's quotes as if it began outside, then each lane flipped where the
  // blocks before it hold an odd number of quotes.
  const Lanes quotes = m.quote & ~escaped;
  const Lanes own = InsideQuotes(quotes);
  unsigned odd_quotes = TopSet(own);  // the lanes with an odd number of quotes, then up to each
  for (unsigned shift = 1; shift < kLanes; shift *= 2) odd_quotes ^= odd_quotes << shift;
  const Lanes in_string =
      own ^ Where(FromLaneBefore(odd_quotes, 0) ^ carries.string, ~std::uint64_t{0});

  const Lanes u = UEscapes(in_string, escaped, m.u);
  const Lanes hex_next = HexCarried(u);
  const Lanes faults = StringFaults(in_string, escaped, u, m.control, m.escape_letters, m.hex,
                                    FromLaneBefore(hex_next, carries.hex));
  if (NonZero(faults) != 0) return false;

  const Lanes opening = quotes & in_string;
  const Lanes scalar = ScalarBytes(m.operators, m.blanks, quotes, in_string);
  const Lanes scalar_next = scalar >> 63;
  Store(tokens, Tokens(opening, m.operators, in_string, scalar,
                       FromLaneBefore(scalar_next, carries.scalar)));

  const unsigned opened = NonZero(opening);
  if (opened != 0) {
    const auto last = static_cast<unsigned>(31 - std::countl_zero(opened));
    last_opening = at + (last * scan::kBlock) + 63 -
                   static_cast<std::size_t>(std::countl_zero(Lane(opening, last)));
  }
  carries = {.scalar = scalar_next,
             .hex = hex_next,
             .escape = (ends_odd & kLastLane) != 0 ? 1U : 0U,
             .string = carries.string ^ ((odd_quotes & kLastLane) != 0 ? kAllLanes : 0U)};
  return true;
}

// The wide scan (WideScan in WideBlockScan.h) over the groups from masks on.
inline std::size_t ScanGroups(const scan::BlockMasks* masks, std::size_t blocks, std::size_t at,
                              Carries& carries, std::size_t& last_opening,
                              std::uint64_t* tokens) noexcept {
  GroupCarries group{.scalar = Where(kLastLane, carries.scalar),
                     .hex = Where(kLastLane, carries.hex),
                     .escape = static_cast<unsigned>(carries.escape),
                     .string = carries.string != 0 ? kAllLanes : 0U};
  std::size_t done = 0;
  while (blocks - done >= kLanes &&
         ScanGroup(masks + done, at + (done * scan::kBlock), group, last_opening, tokens + done)) {
    done += kLanes;
  }
  carries = {.string = group.string != 0 ? ~std::uint64_t{0} : 0,
             .escape = group.escape,
             .scalar = group.scalar[kLanes - 1],
             .hex = group.hex[kLanes - 1]};
  return done;
}

}  // namespace
}  // namespace orbelin::ORBELIN_WIDE_FORM
