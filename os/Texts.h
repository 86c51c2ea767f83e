// The texts the system layer gives the user: the I/O failures by number, and what the Win32 side
// says when the system cannot answer.
#pragma once

#include <cstdint>
#include <string>

namespace orbelin::texts {

// I/O failures with words of their own (IoErrorText gives each its number).
inline constexpr const char* kFileNotFound = "File not found";
inline constexpr const char* kInvalidFilename = "Invalid filename";
inline constexpr const char* kTooManyOpenFiles = "Too many open files";
inline constexpr const char* kFileAccessDenied = "File access denied";
inline constexpr const char* kReadBeyondEndOfFile = "Read beyond end of file";
inline constexpr const char* kDiskFull = "Disk full";
inline constexpr const char* kInvalidNumericInput = "Invalid numeric input";

// An error number the system has no description of.
inline std::string SystemErrorNumber(std::uint32_t code) {
  return "System error " + std::to_string(code);
}

// Followed by the system's reason.
inline constexpr const char* kNoUserName = "Cannot get the name of the signed-in user. ";

}  // namespace orbelin::texts
