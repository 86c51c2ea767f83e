// Failures travel as exceptions. Their what() is UTF-8 text meant for the user.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "core/Texts.h"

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
      : std::runtime_error(texts::IoErrorNumber(code)), code_(code) {}
  [[nodiscard]] std::uint32_t code() const noexcept { return code_; }

 private:
  std::uint32_t code_;
};

// A file was created but its bytes could not be written out: a write failed or stored nothing (a
// full disk, typically), or the flush or the close that puts them on disk failed. Unlike OsError,
// which says the file could not be made or put in place, this says the writing went wrong. code is
// the Windows error number, 0 when a write reported success but stored nothing.
class WriteFailed : public std::runtime_error {
 public:
  explicit WriteFailed(std::uint32_t code)
      : std::runtime_error(texts::kStreamWriteError), code_(code) {}
  [[nodiscard]] std::uint32_t code() const noexcept { return code_; }

 private:
  std::uint32_t code_;
};

}  // namespace orbelin
