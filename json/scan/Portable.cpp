// The portable form: a block's masks made a byte at a time from the class table, for processors
// without SSE2, and the token writer that takes one step a token. It gives the same bits as the
// vector forms; UTF-8 is checked apart from it, by the reader.
#include <bit>
#include <cstddef>
#include <cstdint>

#include "json/scan/Block.h"
#include "json/scan/Classes.h"
#include "json/scan/Forms.h"

namespace orbelin::scan::portable {

bool Describe(const unsigned char* p, std::size_t blocks, const unsigned char* /*before*/,
              bool /*check_utf8*/, BlockMasks* out) noexcept {
  for (std::size_t block = 0; block < blocks; ++block, p += kBlock) {
    BlockMasks masks{};
    for (std::size_t i = 0; i < kBlock; ++i) {
      const unsigned classes = p[i] < 0x80 ? kClasses.classes.at(p[i]) : 0;
      const auto bit = [&](Class c) { return (classes & c) != 0 ? std::uint64_t{1} << i : 0; };
      masks.quote |= bit(kQuote);
      masks.backslash |= bit(kBackslash);
      masks.control |= bit(kControl);
      masks.blanks |= bit(kBlank);
      masks.operators |= bit(kOperator);
      masks.escape_letters |= bit(kEscapeLetter);
      masks.u |= bit(kU);
      masks.hex |= bit(kHex);
    }
    out[block] = masks;
  }
  return true;
}

std::size_t WriteTokens(const std::uint64_t* tokens, std::size_t blocks, std::uint32_t first,
                        std::uint32_t* out) noexcept {
  std::size_t count = 0;
  for (std::size_t block = 0; block < blocks;
       ++block, first += static_cast<std::uint32_t>(kBlock)) {
    for (std::uint64_t bits = tokens[block]; bits != 0; bits &= bits - 1) {
      out[count++] = first + static_cast<std::uint32_t>(std::countr_zero(bits));
    }
  }
  return count;
}

}  // namespace orbelin::scan::portable
