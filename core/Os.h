// The little the program needs from the operating system. The Win32 build implements it for
// real; tests substitute a fake. Paths and texts are UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace orbelin {

// The bytes of a file, and whatever keeps them: for a file on disk the open file itself, so that
// nobody can write to it while its bytes are in use. The bytes are only ever read.
class FileContent {
 public:
  FileContent() = default;
  FileContent(const FileContent&) = delete;
  FileContent& operator=(const FileContent&) = delete;
  FileContent(FileContent&&) = delete;
  FileContent& operator=(FileContent&&) = delete;
  virtual ~FileContent() = default;

  [[nodiscard]] const char* data() const noexcept { return data_; }
  [[nodiscard]] std::size_t size() const noexcept { return size_; }
  [[nodiscard]] std::string_view view() const noexcept { return {data_, size_}; }

  // Copies the bytes [offset, offset + length), which lie within the content, to out. A file may
  // read them from itself rather than through data(): a large file read once from end to end
  // costs less copied through a small buffer than with every page of a view made present.
  virtual void CopyBytes(std::size_t offset, std::size_t length, char* out) const {
    if (length != 0) std::memcpy(out, data_ + offset, length);
  }

 protected:
  // The bytes may end anywhere, also at the end of a page: nothing is promised after the last one.
  void SetBytes(const char* data, std::size_t size) noexcept {
    data_ = data;
    size_ = size;
  }

 private:
  const char* data_ = nullptr;
  std::size_t size_ = 0;
};

class Os {
 public:
  Os() = default;
  Os(const Os&) = delete;
  Os& operator=(const Os&) = delete;
  Os(Os&&) = delete;
  Os& operator=(Os&&) = delete;
  virtual ~Os() = default;

  // The whole content of a file, which stays open for as long as the content lives. While it is
  // open others may read it but not write it, so a file another program holds open for writing
  // cannot be read. Throws OsError.
  virtual std::unique_ptr<FileContent> ReadFile(const std::string& path) = 0;

  // Opens the file like ReadFile and reads it to its end, keeping nothing: it only finds out
  // whether the file can be read. Throws OsError.
  virtual void ReadThrough(const std::string& path) = 0;

  // Makes path hold exactly these bytes. The bytes go to a new file beside it that then takes its
  // place in one step, so on any failure an earlier file is left as it was and no stray file stays
  // behind. Nobody else can open the new file while it is written. Throws OsError when the new
  // file cannot be created or cannot be put in place, WriteFailed when it was created but writing
  // its bytes failed: a write that fails or stores nothing, or the flush or close after it.
  virtual void ReplaceFile(const std::string& path, std::string_view bytes) = 0;

  // The absolute form of path, resolved against the working directory.
  virtual std::string FullPath(const std::string& path) = 0;

  // The system's own description of an error number, as the system words it.
  virtual std::string SystemErrorText(std::uint32_t code) = 0;

  // The name of the signed-in user. Throws Error, naming the system error, when there is none.
  virtual std::string GetCurrentUserName() = 0;

  // The folder the shell keeps the signed-in user's own local application data in, wherever that
  // is (another drive, a profile folder not named after the user), as the shell gives it; empty
  // when the shell cannot say. Throws nothing.
  virtual std::string LocalAppDataFolder() = 0;
};

}  // namespace orbelin
