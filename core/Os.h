// The little the program needs from the operating system. The Win32 build implements it for
// real; tests substitute a fake. Paths and texts are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orbelin {

class Os {
 public:
  Os() = default;
  Os(const Os&) = delete;
  Os& operator=(const Os&) = delete;
  Os(Os&&) = delete;
  Os& operator=(Os&&) = delete;
  virtual ~Os() = default;

  // The whole content of a file. While it is open others may read it but not write it, so a file
  // another program holds open for writing cannot be read. Throws OsError.
  virtual std::string ReadFile(const std::string& path) = 0;

  // Opens the file like ReadFile and reads it to its end, keeping nothing: it only finds out
  // whether the file can be read. Throws OsError.
  virtual void ReadThrough(const std::string& path) = 0;

  // Makes path hold exactly these bytes. The bytes go to a new file beside it that then takes its
  // place in one step, so on any failure an earlier file is left as it was and no stray file stays
  // behind. Nobody else can open the new file while it is written. Throws OsError when the file
  // cannot be created or put in place, WriteStalled when a write stores nothing.
  virtual void ReplaceFile(const std::string& path, std::string_view bytes) = 0;

  // The absolute form of path, resolved against the working directory.
  virtual std::string FullPath(const std::string& path) = 0;

  // The system's own description of an error number, as the system words it.
  virtual std::string SystemErrorText(std::uint32_t code) = 0;

  // The name of the signed-in user. Throws Error, naming the system error, when there is none.
  virtual std::string GetCurrentUserName() = 0;
};

}  // namespace orbelin
