// The texts of the failures every layer shares, as the user reads them. Each text the program
// shows is written once, in the texts header of the layer it belongs to; the tests spell the
// texts out again, so that a change of wording shows.
#pragma once

#include <cstdint>
#include <string>

namespace orbelin::texts {

// A file was made, but its bytes could not be written out.
inline constexpr const char* kStreamWriteError = "Stream write error";

// An I/O failure that has no words of its own: "I/O error <n>".
inline std::string IoErrorNumber(std::uint32_t code) { return "I/O error " + std::to_string(code); }

}  // namespace orbelin::texts
