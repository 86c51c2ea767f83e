// The texts of the failures of loading the browser's files.
#pragma once

#include <string>
#include <string_view>

namespace orbelin::texts {

// A file whose bytes are not valid UTF-8.
inline constexpr const char* kNoMapping =
    "No mapping for the Unicode character exists in the target multi-byte code page";

// A value of another kind where an object must be.
inline constexpr const char* kInvalidClassTypecast = "Invalid class typecast";

// A file that cannot be opened: `Cannot open file "<path>". <the system's reason>`.
inline std::string CannotOpenFile(std::string_view path, std::string_view reason) {
  return "Cannot open file \"" + std::string(path) + "\". " + std::string(reason);
}

}  // namespace orbelin::texts
