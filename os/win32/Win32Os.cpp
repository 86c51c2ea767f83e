// The real system through Win32: reading, writing and replacing files, full paths, error texts,
// the user name and the user's local application-data folder.
#include "os/win32/Win32Os.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/Error.h"
#include "core/Os.h"
#include "os/ErrorText.h"
#include "os/Texts.h"
#include "os/win32/Handle.h"
#include "os/win32/Wide.h"
#include "os/win32/WinApi.h"
// After <windows.h>, which the shell's header needs first.
#include <shlobj.h>

namespace orbelin {
namespace {

using win32::FileHandle;
using win32::FromWide;
using win32::MappedView;
using win32::MappingHandle;
using win32::ShellText;
using win32::ToWide;

// FOLDERID_LocalAppData, written out: the import library that names it would bring every known
// folder's name into the program, some forty kilobytes.
constexpr GUID kLocalAppDataFolder = {
    0xF1B32785, 0x6FBA, 0x4FCF, {0x9D, 0x55, 0x7B, 0x8E, 0x7F, 0x15, 0x70, 0x91}};

// ReadFile and WriteFile take a DWORD count; larger requests are split into pieces of this size.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;
// Reading a file only to see that it can be read needs no more than one modest buffer.
constexpr std::size_t kReadThroughChunk = std::size_t{64} * 1024;

[[noreturn]] void ThrowLastError() { throw OsError(GetLastError()); }

// Others may read along, but nobody may write while we read: a file another program has open for
// writing fails with a sharing violation instead of giving us a half-written state.
FileHandle OpenForReading(const std::string& path) {
  FileHandle file(CreateFileW(ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN,
                              nullptr));
  if (!file) ThrowLastError();
  return file;
}

// One ReadFile call; 0 means the end of the file.
std::size_t ReadSome(HANDLE file, char* into, std::size_t count) {
  DWORD got = 0;
  if (!::ReadFile(file, into, static_cast<DWORD>(std::min(count, kMaxTransfer)), &got, nullptr)) {
    ThrowLastError();
  }
  return got;
}

// The file exists by now; what fails from here on is the writing, not the making of it.
[[noreturn]] void ThrowWriteFailed() { throw WriteFailed(GetLastError()); }

// WriteFile may store less than asked; the rest is offered again for as long as each call makes
// progress. A call that stores nothing at all would loop forever, so it ends the write. A full
// disk makes WriteFile fail (ERROR_DISK_FULL) rather than store less.
void WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), static_cast<DWORD>(std::min(bytes.size(), kMaxTransfer)),
                     &written, nullptr)) {
      ThrowWriteFailed();
    }
    if (written == 0) throw WriteFailed(0);
    bytes.remove_prefix(written);
  }
}

// The new content's file while it is being written. Unless it has been put in place, it is closed
// and deleted on the way out, whatever went wrong.
class TempFile {
 public:
  // Creates "<target>.<pid>-<n>.tmp": beside the target, so that the final move stays within one
  // volume and can be done in one step. Nobody else may open it while we write.
  explicit TempFile(const std::wstring& target) {
    static std::atomic<unsigned> counter{0};
    // A crashed earlier run may have left a file of the same name; another number will do.
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      path_ = target + L'.' + std::to_wstring(GetCurrentProcessId()) + L'-' +
              std::to_wstring(counter.fetch_add(1, std::memory_order_relaxed)) + L".tmp";
      handle_.Reset(CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
      if (handle_) return;
      const DWORD code = GetLastError();
      if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) throw OsError(code);
    }
    throw OsError(ERROR_FILE_EXISTS);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  TempFile(TempFile&&) = delete;
  TempFile& operator=(TempFile&&) = delete;
  ~TempFile() {
    if (kept_) return;
    // The handle must go first: the file was opened without delete sharing.
    handle_.Reset();
    DeleteFileW(path_.c_str());
  }

  [[nodiscard]] HANDLE Handle() const noexcept { return handle_.Get(); }
  [[nodiscard]] const std::wstring& Path() const noexcept { return path_; }
  [[nodiscard]] bool Close() noexcept { return handle_.Close(); }
  void Keep() noexcept { kept_ = true; }

 private:
  std::wstring path_;
  FileHandle handle_;
  bool kept_ = false;
};

// Some systems (Wine among them) let a move replace a read-only file, where Windows refuses it
// with "access denied". A read-only file is meant to be left alone, so it is refused here on every
// system, before anything is written.
void RefuseReadOnly(const std::wstring& target) {
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    throw OsError(ERROR_ACCESS_DENIED);
  }
}

// A file's bytes through a read-only view of it. The file stays open (others may only read it)
// until the view is gone.
class MappedContent final : public FileContent {
 public:
  MappedContent(FileHandle file, MappingHandle mapping, MappedView view, std::size_t size) noexcept
      : file_(std::move(file)), mapping_(std::move(mapping)), view_(std::move(view)) {
    SetBytes(static_cast<const char*>(view_.Get()), size);
  }

  // Read from the file at the offset, which no one can change while it is open; where a read
  // fails or comes up short, the view still holds the bytes. The reader asks for the file's bytes
  // in order, so the file's own position is used and only moved where a request starts elsewhere:
  // a read that names its offset costs Wine several more system calls and a request to its server.
  void CopyBytes(std::size_t offset, std::size_t length, char* out) const override {
    std::size_t done = 0;
    while (done < length) {
      if (position_ != offset + done) {
        LARGE_INTEGER to{};
        to.QuadPart = static_cast<LONGLONG>(offset + done);
        if (!SetFilePointerEx(file_.Get(), to, nullptr, FILE_BEGIN)) break;
        position_ = offset + done;
      }
      DWORD got = 0;
      if (!::ReadFile(file_.Get(), out + done,
                      static_cast<DWORD>(std::min(length - done, kMaxTransfer)), &got, nullptr) ||
          got == 0) {
        // Where the file stands after a failed read is not known; the next read says where.
        position_ = kUnknownPosition;
        break;
      }
      done += got;
      position_ += got;
    }
    if (done < length) FileContent::CopyBytes(offset + done, length - done, out + done);
  }

 private:
  // Given back in the reverse order: the view, then the mapping, then the file.
  FileHandle file_;
  MappingHandle mapping_;
  MappedView view_;
  static constexpr std::size_t kUnknownPosition = std::numeric_limits<std::size_t>::max();
  // Where the file's own position stands: just opened, at its start.
  mutable std::size_t position_ = 0;
};

// A file's bytes read into memory of their own, the file kept open as a mapped one would be.
class ReadContent final : public FileContent {
 public:
  ReadContent(FileHandle file, std::string bytes) noexcept
      : file_(std::move(file)), bytes_(std::move(bytes)) {
    SetBytes(bytes_.data(), bytes_.size());
  }

 private:
  FileHandle file_;
  std::string bytes_;
};

std::unique_ptr<FileContent> ReadIntoMemory(FileHandle file, std::size_t size) {
  // One buffer of the size the file had when opened, read straight into.
  std::string bytes(size, '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const std::size_t got = ReadSome(file.Get(), bytes.data() + filled, bytes.size() - filled);
    if (got == 0) break;
    filled += got;
  }
  bytes.resize(filled);
  return std::make_unique<ReadContent>(std::move(file), std::move(bytes));
}

}  // namespace

std::unique_ptr<FileContent> Win32Os::ReadFile(const std::string& path) {
  FileHandle file = OpenForReading(path);
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.Get(), &size)) ThrowLastError();
  if (static_cast<unsigned long long>(size.QuadPart) > std::numeric_limits<SIZE_T>::max()) {
    throw OsError(ERROR_NOT_ENOUGH_MEMORY);
  }
  // An empty file cannot be mapped; it has no bytes to give anyway.
  if (size.QuadPart == 0) return std::make_unique<ReadContent>(std::move(file), std::string());
  // Mapped read-only, so the pages come straight from the system's file cache and are never
  // copied. Some files cannot be mapped; they are read into memory instead.
  const auto bytes = static_cast<std::size_t>(size.QuadPart);
  MappingHandle mapping(CreateFileMappingW(file.Get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
  if (!mapping) return ReadIntoMemory(std::move(file), bytes);
  MappedView view(MapViewOfFile(mapping.Get(), FILE_MAP_READ, 0, 0, 0));
  if (!view) return ReadIntoMemory(std::move(file), bytes);
  return std::make_unique<MappedContent>(std::move(file), std::move(mapping), std::move(view),
                                         bytes);
}

void Win32Os::ReadThrough(const std::string& path) {
  const FileHandle file = OpenForReading(path);
  const auto buffer = std::make_unique_for_overwrite<char[]>(kReadThroughChunk);
  while (ReadSome(file.Get(), buffer.get(), kReadThroughChunk) != 0) {
  }
}

void Win32Os::ReplaceFile(const std::string& path, std::string_view bytes) {
  const std::wstring target = ToWide(path);
  RefuseReadOnly(target);
  TempFile temp(target);
  WriteAll(temp.Handle(), bytes);
  // The data must be on disk before the new file takes the old one's place, or a crash could
  // leave an empty file where a good one was.
  if (!FlushFileBuffers(temp.Handle())) ThrowWriteFailed();
  if (!temp.Close()) ThrowWriteFailed();
  if (!MoveFileExW(temp.Path().c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ThrowLastError();
  }
  temp.Keep();
}

std::string Win32Os::FullPath(const std::string& path) {
  const std::wstring wide = ToWide(path);
  // The first call tells the size including the terminating zero, the second fills the buffer and
  // tells the length without it. A length that no longer fits means the working folder changed in
  // between; the path as given is then as good an answer as any.
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return path;
  full.resize(length);
  return FromWide(full);
}

std::string Win32Os::SystemErrorText(std::uint32_t code) {
  // Far more than the longest system message.
  std::array<wchar_t, 2048> buffer{};
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                     buffer.data(), static_cast<DWORD>(buffer.size()), nullptr);
  if (length == 0) return texts::SystemErrorNumber(code);
  return FromWide(std::wstring_view(buffer.data(), length));
}

std::string Win32Os::GetCurrentUserName() {
  const auto fail = [this](DWORD code) {
    return Error(texts::kNoUserName + TrimSystemText(SystemErrorText(code)));
  };
  // Asking with no buffer is the documented way to learn the length, zero included.
  DWORD length = 0;
  if (GetUserNameW(nullptr, &length)) throw fail(ERROR_INSUFFICIENT_BUFFER);
  if (const DWORD code = GetLastError(); code != ERROR_INSUFFICIENT_BUFFER) throw fail(code);
  std::wstring name(length, L'\0');
  DWORD size = length;
  if (!GetUserNameW(name.data(), &size)) throw fail(GetLastError());
  name.resize(std::min(name.find(L'\0'), name.size()));
  return FromWide(name);
}

std::string Win32Os::LocalAppDataFolder() {
  // The shell's own answer, which follows the user's profile wherever it is and a redirected
  // folder. Not verified here: the caller reads the file it needs there, which says more.
  wchar_t* path = nullptr;
  const HRESULT result =
      SHGetKnownFolderPath(kLocalAppDataFolder, KF_FLAG_DONT_VERIFY, nullptr, &path);
  const ShellText owned(path);  // freed whatever the result, as the shell asks
  if (FAILED(result) || path == nullptr) return {};
  return FromWide(path);
}

}  // namespace orbelin
