// Failures travel as exceptions. Their what() is UTF-8 text meant for the user.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace orbelin {

// A failure whose message is shown to the user as it stands.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A system call failed. code is the Windows error number (what GetLastError gave).
class OsError : public std::runtime_error {
 public:
  explicit OsError(std::uint32_t code)
      : std::runtime_error("I/O error " + std::to_string(code)), code_(code) {}
  [[nodiscard]] std::uint32_t code() const noexcept { return code_; }

 private:
  std::uint32_t code_;
};

// A write to a file stored nothing at all (a full disk, typically).
class WriteStalled : public std::runtime_error {
 public:
  WriteStalled() : std::runtime_error("Stream write error") {}
};

}  // namespace orbelin
