// How much the reader reads. Offsets and indices are 32-bit to keep the document's slots small;
// longer texts are not read. A single string or number of 512 MiB or more, or a container of 2^29
// values or more, is refused too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

namespace orbelin {

inline constexpr std::size_t kMaxBytes = std::numeric_limits<std::uint32_t>::max();
inline constexpr std::size_t kMaxSize = (std::size_t{1} << 29) - 1;

}  // namespace orbelin
