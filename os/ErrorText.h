// The texts the program makes of system errors, for every layer that reports one.
#pragma once

#include <cstdint>
#include <string>

namespace orbelin {

// The text of an I/O failure by Windows error number: "File not found", ..., "I/O error <n>".
std::string IoErrorText(std::uint32_t code);

// The system's description with trailing blanks and full stops removed.
std::string TrimSystemText(std::string text);

}  // namespace orbelin
