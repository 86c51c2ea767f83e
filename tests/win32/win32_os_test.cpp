// The Win32 system layer against real files in a scratch folder. The helpers here talk to Win32
// directly, so that what they see does not depend on the code under test.
#include "os/win32/Win32Os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Error.h"
#include "export/Opml.h"
#include "json/FileReading.h"
#include "os/ErrorText.h"
#include "os/Utf.h"
#include "os/win32/Handle.h"
#include "os/win32/Wide.h"
#include "os/win32/WinApi.h"
#include "profiles/FileProbe.h"
#include "support/Fakes.h"

namespace orbelin {
namespace {

using fakes::Message;
using fakes::RecordingView;
using win32::FileHandle;
using win32::FromWide;
using win32::ToWide;

// --- Win32 helpers, independent of Win32Os --------------------------------------------------

// What FindFirstFileW gives; it must go back through FindClose, not CloseHandle.
struct FindHandleTraits : win32::HandleTraits<HANDLE, win32::NoHandle::InvalidHandleValue> {
  static bool Close(HANDLE handle) noexcept { return FindClose(handle) != FALSE; }
};
using FindHandle = win32::UniqueHandle<FindHandleTraits>;

// Deletes depth first, because RemoveDirectoryW only removes an empty folder. Failed deletions are
// passed over, so one stuck entry does not stop the rest from going.
void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW entry;
  // The search handle lives only as long as this if statement, so it is closed before
  // RemoveDirectoryW below. An open search on the folder could keep it from going away.
  if (FindHandle found(FindFirstFileW((folder + L"\\*").c_str(), &entry)); found) {
    do {
      const std::wstring name = entry.cFileName;
      // These two entries must be skipped: "." would recurse into the same folder without end, and
      // ".." would climb out and start deleting the parent's content.
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L'\\' + name;
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        RemoveTree(path);
      } else {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);  // read-only files too
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(found.Get(), &entry));
  }
  RemoveDirectoryW(folder.c_str());
}

// A new empty folder under the system's temp folder, removed with all it holds afterwards.
class ScratchFolder {
 public:
  ScratchFolder() {
    // One counter serves every scratch folder of the process, so two alive at once get different
    // names. With the process id in front, names of processes running side by side differ as well.
    static std::atomic<unsigned> counter{0};
    std::array<wchar_t, MAX_PATH + 1> temp{};
    const DWORD length = GetTempPathW(static_cast<DWORD>(temp.size()), temp.data());
    EXPECT_GT(length, 0u) << "GetTempPathW failed: " << GetLastError();
    // Process 4120 first tries "orbelin-win32-4120-0". If an earlier process with the same id left
    // that folder behind, the next round tries "-1", so a test never starts in a folder with old
    // content. Any other error ends the loop, since a new number would not cure it and the loop
    // would spin forever.
    for (;;) {
      wide_ = std::wstring(temp.data(), length) + L"orbelin-win32-" +
              std::to_wstring(GetCurrentProcessId()) + L'-' + std::to_wstring(counter++);
      if (CreateDirectoryW(wide_.c_str(), nullptr)) break;
      if (GetLastError() != ERROR_ALREADY_EXISTS) {
        ADD_FAILURE() << "Cannot make a scratch folder: " << GetLastError();
        break;
      }
    }
    // The same path is kept in two forms: UTF-8 for calls into Win32Os, and UTF-16 for the helpers
    // that call Win32 themselves.
    path_ = FromWide(wide_);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  // Handles into the folder must be closed by now, or their files may survive. Locals are
  // destroyed in reverse order, so tests declare the folder before the contents and handles that
  // use it.
  ~ScratchFolder() { RemoveTree(wide_); }

  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] const std::wstring& wide() const { return wide_; }
  // Only joins text and creates nothing. The name may contain backslashes itself, in which case
  // the folders between must be made first.
  [[nodiscard]] std::string operator/(std::string_view name) const {
    return path_ + "\\" + std::string(name);
  }

 private:
  std::wstring wide_;
  std::string path_;
};

// Switches the process's working folder for the life of the object.
class WorkingFolder {
 public:
  // The working folder belongs to the whole process, so tests using this cannot run on parallel
  // threads. Declare it after the ScratchFolder it points to: it is then destroyed first, and the
  // process has left the folder before it is removed, which Windows refuses for a folder in use as
  // a working folder.
  explicit WorkingFolder(const std::wstring& folder) {
    std::array<wchar_t, MAX_PATH + 1> buffer{};
    saved_.assign(buffer.data(),
                  GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data()));
    EXPECT_TRUE(SetCurrentDirectoryW(folder.c_str())) << GetLastError();
  }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;
  ~WorkingFolder() { SetCurrentDirectoryW(saved_.c_str()); }

 private:
  std::wstring saved_;
};

// Makes only the last level of the path, so the parent must exist. A failed ASSERT here leaves
// this helper but not the test that called it.
void MakeFolder(const std::string& path) {
  ASSERT_TRUE(CreateDirectoryW(ToWide(path).c_str(), nullptr)) << path << ": " << GetLastError();
}

void WriteRaw(const std::string& path, std::string_view bytes) {
  // CREATE_ALWAYS empties an existing file, so the result holds just these bytes. Nothing is
  // shared while writing, but the handle closes on return and the code under test can open the
  // file straight away.
  const FileHandle file(CreateFileW(ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(file) << path << ": " << GetLastError();
  DWORD written = 0;
  ASSERT_TRUE(
      ::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  ASSERT_EQ(written, bytes.size());
}

// Shares everything, so it can look at a file whatever else holds it.
std::optional<std::string> ReadRaw(const std::string& path) {
  const FileHandle file(CreateFileW(ToWide(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  // No value means the file could not be opened, while an existing empty file gives an empty
  // string. A comparison with "" therefore still fails when the file is missing.
  if (!file) return std::nullopt;
  std::string bytes;
  std::array<char, 65536> chunk;
  DWORD got = 0;
  // At the end of the file ReadFile succeeds with zero bytes, so the count has to be tested along
  // with the result.
  while (::ReadFile(file.Get(), chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr) &&
         got != 0) {
    bytes.append(chunk.data(), got);
  }
  return bytes;
}

// The file stays held for as long as the caller keeps the returned handle. Tests also use this as
// a probe: with share 0 the open succeeds only if nobody else has the file open, and the temporary
// handle closes at the end of that statement.
FileHandle Hold(const std::string& path, DWORD access, DWORD share) {
  FileHandle file(CreateFileW(ToWide(path).c_str(), access, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  EXPECT_TRUE(file) << path << ": " << GetLastError();
  return file;
}

// The names in a folder, sorted, as the file system spells them.
std::vector<std::wstring> Listing(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW entry;
  if (FindHandle found(FindFirstFileW((folder + L"\\*").c_str(), &entry)); found) {
    do {
      const std::wstring name = entry.cFileName;
      if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(found.Get(), &entry));
  }
  // The order in which entries are found depends on the file system, so sorting is what makes two
  // listings comparable.
  std::sort(names.begin(), names.end());
  return names;
}

// Runs the action and gives the code of the OsError it threw, or no value if it returned normally,
// which equals no expected code. Any other exception passes through and fails the test.
template <typename Action>
std::optional<std::uint32_t> OsErrorOf(Action&& action) {
  try {
    action();
  } catch (const OsError& e) {
    return e.code();
  }
  return std::nullopt;
}

// Bytes that differ from one position to the next, and include NUL, CR, LF and Ctrl+Z, which
// text-mode reading would mangle.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  // The i / 7 term keeps blocks from looking alike. With i * 131 alone the bytes would repeat
  // every 256 positions, but here positions 0, 256 and 4096 hold 0, 36 and 73, so data taken from
  // the wrong page does not match.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
  return bytes;
}

// Counts what Win32 path limits count: "é" is one unit, while "😀" is a surrogate pair and makes
// two.
std::size_t Utf16Units(const std::string& text) { return ToWide(text).size(); }

// --- Reading -----------------------------------------------------------------------------------

TEST(Win32OsRead, GivesEveryByteOfTheFile) {
  struct Case {
    const char* label;
    std::string name;
    std::string bytes;
  };
  // The binary case states its length of 7, because a string built from the bare literal would
  // stop at the leading NUL and be empty.
  const std::vector<Case> cases = {
      {"empty file", "empty.json", ""},
      {"text", "Preferences", "{\"profile\": {\"name\": \"Zoë\"}}\r\n"},
      {"binary bytes", "bytes.bin", std::string("\0\xFF\r\n\x1A\n\0", 7)},
      {"non-ASCII names", "Prëfs 目录\\Zoë 😀 日本.json", "{}"},
      {"larger than any one read", "big.bin", Pattern(3 * 1024 * 1024 + 17)},
      // Nothing follows the last byte of these in memory: the view ends with its page.
      {"exactly one page", "page.bin", Pattern(4096)},
      {"exactly sixteen pages", "pages.bin", Pattern(16 * 4096)},
  };
  ScratchFolder folder;
  Win32Os os;
  // WriteRaw does not create folders, so the one in the non-ASCII case has to exist beforehand.
  MakeFolder(folder / "Prëfs 目录");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = folder / c.name;
    WriteRaw(path, c.bytes);
    const std::unique_ptr<FileContent> content = os.ReadFile(path);
    EXPECT_EQ(content->view(), c.bytes);
    // Copied from the file itself, from its start and from a place inside it.
    for (const std::size_t from : {std::size_t{0}, c.bytes.size() / 3}) {
      std::string copied(c.bytes.size() - from, '\0');
      content->CopyBytes(from, copied.size(), copied.data());
      EXPECT_EQ(copied, c.bytes.substr(from));
    }
    // In consecutive pieces, as the reader asks for them, after the jumps above.
    const std::size_t half = c.bytes.size() / 2;
    std::string pieces(c.bytes.size(), '\0');
    content->CopyBytes(0, half, pieces.data());
    content->CopyBytes(half, pieces.size() - half, pieces.data() + half);
    EXPECT_EQ(pieces, c.bytes);
    // The content is still alive here, so this also shows that reading through a file gets along
    // with an open content of the same file.
    EXPECT_NO_THROW(os.ReadThrough(path));
  }
}

TEST(Win32OsRead, TheFileStaysReadOnlyWhileItsContentLives) {
  ScratchFolder folder;
  Win32Os os;
  // Size 0 is a case of its own because Windows cannot map an empty file, yet the file must stay
  // protected just the same.
  for (const std::size_t size : {std::size_t{0}, std::size_t{5}, std::size_t{2 * 4096}}) {
    SCOPED_TRACE(size);
    const std::string path = folder / "Preferences";
    const std::string bytes = Pattern(size);
    WriteRaw(path, bytes);
    {
      const std::unique_ptr<FileContent> content = os.ReadFile(path);
      // Others may read along, but nobody may write, not even one who lets us read and write.
      EXPECT_TRUE(Hold(path, GENERIC_READ, FILE_SHARE_READ));
      // This writer shares reading and writing, so the refusal can only come from what the
      // content's handle denies to others. Hold is no use here, as it expects the open to succeed.
      const FileHandle writer(CreateFileW(ToWide(path).c_str(), GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
      EXPECT_FALSE(writer);
      // A sharing violation, rather than access denied, shows that the open handle is the cause
      // and not the file's permissions.
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
      EXPECT_EQ(content->view(), bytes);
    }
    // Only possible when no handle of ours is still open.
    EXPECT_TRUE(Hold(path, GENERIC_READ | GENERIC_WRITE, 0));
  }
}

TEST(Win32OsRead, NonAsciiNamesReachTheFileSystemAsUtf16) {
  ScratchFolder folder;
  Win32Os os;
  // Made through the wide API alone, so a wrong conversion on our side cannot cancel itself out.
  FileHandle file(CreateFileW((folder.wide() + L"\\Zoë 😀 日本.json").c_str(), GENERIC_WRITE, 0,
                              nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(file) << GetLastError();
  DWORD written = 0;
  ASSERT_TRUE(::WriteFile(file.Get(), "{}", 2, &written, nullptr));
  // The file was opened with no sharing, so ReadFile would fail with a sharing violation while
  // this handle is open.
  file.Reset();

  EXPECT_EQ(os.ReadFile(folder / "Zoë 😀 日本.json")->view(), "{}");
}

TEST(Win32OsRead, OthersMayReadAlongAndTheFileIsClosedAfterwards) {
  ScratchFolder folder;
  Win32Os os;
  const std::string path = folder / "Preferences";
  WriteRaw(path, "{}");
  {
    // This reader lets others do nothing but read, so the calls below succeed only if they ask for
    // read access alone.
    const FileHandle reader = Hold(path, GENERIC_READ, FILE_SHARE_READ);
    EXPECT_EQ(os.ReadFile(path)->view(), "{}");
    EXPECT_NO_THROW(os.ReadThrough(path));
  }
  // Only possible when no handle of ours is still open.
  EXPECT_TRUE(Hold(path, GENERIC_READ | GENERIC_WRITE, 0));
}

using Prepare = FileHandle (*)(const std::string& path);

TEST(Win32OsRead, FailuresGiveTheSystemErrorAndTheTextsTheUserSees) {
  struct Case {
    const char* label;
    const char* name;
    Prepare prepare;
    std::uint32_t code;
    const char* shown;  // what the probe shows after its prefix
  };
  // Code 2 means that the last part of the path is missing, 3 that a folder on the way is. The
  // probe has words for 2, 3 and 5, while 32 is shown as a bare number.
  const std::vector<Case> cases = {
      {"missing file", "absent.json", [](const std::string&) { return FileHandle(); }, 2,
       "Error occurred. File not found"},
      {"missing folder", "absent\\Preferences", [](const std::string&) { return FileHandle(); }, 3,
       "Error occurred. Invalid filename"},
      {"folder as the path", "Default",
       [](const std::string& path) {
         MakeFolder(path);
         return FileHandle();
       },
       5, "Error occurred. File access denied"},
      {"held open for writing", "Preferences",
       [](const std::string& path) {
         WriteRaw(path, "{}");
         // The holder itself would tolerate a reader. The open fails because the reader does not
         // share writing, which clashes with the write access already granted here.
         return Hold(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
       },
       32, "Error occurred. I/O error 32"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScratchFolder folder;
    Win32Os os;
    const std::string path = folder / c.name;
    // Must stay in a named variable: a discarded handle would close at once and free the file
    // before the checks. Being declared after the folder, it also closes before the folder is
    // removed.
    const FileHandle holder = c.prepare(path);

    EXPECT_EQ(OsErrorOf([&] { (void)os.ReadFile(path); }), c.code);
    EXPECT_EQ(OsErrorOf([&] { os.ReadThrough(path); }), c.code);

    RecordingView view;
    // An error in opening the file is not thrown by the probe but shown in the view, as exactly
    // one message with the prefix in front.
    ReadTextFile(os, view, path, "Error occurred. ");
    EXPECT_EQ(view.shown, std::vector{Message(c.shown)});

    const std::string opening = "Cannot open file \"" + path + "\". ";
    try {
      (void)LoadJSONFile(os, path);
      ADD_FAILURE() << "LoadJSONFile did not throw";
    } catch (const Error& e) {
      const std::string message = e.what();
      // An ASSERT, because cutting off the opening below would throw if the message were shorter
      // than it.
      ASSERT_EQ(message.substr(0, opening.size()), opening);
      const std::string text = message.substr(opening.size());
      // The comparison with the system's text would also hold if both were empty or both still
      // ended in a full stop, so these two checks rule that out. The wording itself depends on the
      // language of Windows.
      EXPECT_FALSE(text.empty());
      EXPECT_NE(text.back(), '.');
      EXPECT_EQ(text, TrimSystemText(os.SystemErrorText(c.code)));
    }
  }
}

TEST(Win32OsRead, ProbeRefusesPathsPastTheClassicLimit) {
  ScratchFolder folder;
  Win32Os os;
  // 259 UTF-16 units is the most a classic path holds. "é" is one unit but two UTF-8 bytes, so
  // the limit must be counted in units, not bytes. Folders of 60 keep every name short enough
  // for file systems that count a name's bytes.
  const auto Repeat = [](std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += "é";
    return text;
  };
  // The classic limit, MAX_PATH, is 260 units and includes the terminating zero, which leaves 259
  // for the path.
  constexpr std::size_t kLimit = 259;
  constexpr std::size_t kPart = 60;
  const std::string_view extension = ".json";
  std::string longest = folder.path();
  // Starting from 50 units, two folders of 61 with their backslash bring the path to 172, and a
  // third would leave too little room. A folder is added only up to 133 units, so none made here
  // exceeds 194, well under the lower limit that CreateDirectoryW has for folders.
  while (Utf16Units(longest) + 1 + 2 * kPart + extension.size() <= kLimit) {
    longest += "\\" + Repeat(kPart);
    MakeFolder(longest);
  }
  // The length of everything except the file's stem. From 172 this is 172 + 1 + 5 = 178, so the
  // stem gets 81 letters and the whole path 259 units. At 259 or more there would be no room for
  // even one letter.
  const std::size_t units = Utf16Units(longest) + 1 + extension.size();
  if (units >= kLimit) GTEST_SKIP() << "the temp folder's path is too long for this test";
  const std::string stem = longest + "\\" + Repeat(kLimit - units);
  longest = stem + std::string(extension);
  ASSERT_EQ(Utf16Units(longest), kLimit);
  WriteRaw(longest, "{}");

  RecordingView view;
  EXPECT_NO_THROW(ReadTextFile(os, view, longest, "Error occurred. "));
  EXPECT_TRUE(view.shown.empty());

  // One letter more makes 260 units. This file is never created, and the refusal arrives as an
  // exception without the prefix, whereas a missing folder has the same words shown in the view.
  const std::string tooLong = stem + "é" + std::string(extension);
  try {
    ReadTextFile(os, view, tooLong, "Error occurred. ");
    ADD_FAILURE() << "ReadTextFile did not throw";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Invalid filename");
  }
  EXPECT_TRUE(view.shown.empty());
}

// --- Replacing ---------------------------------------------------------------------------------

TEST(Win32OsReplace, CreatesTheFileWithExactlyTheBytesAndNothingElse) {
  struct Case {
    const char* label;
    std::string name;
    // Spelled out separately, so that the check of the name on disk does not rely on the
    // conversion from UTF-8.
    std::wstring wideName;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"empty", "myFeeds.opml", L"myFeeds.opml", ""},
      {"text", "myFeeds.opml", L"myFeeds.opml", "\xEF\xBB\xBF<opml/>\r\n"},
      {"binary bytes", "out.bin", L"out.bin", std::string("\0\xFF\r\n\x1A\n\0", 7)},
      {"non-ASCII name", "Fëeds 😀 日本.opml", L"Fëeds 😀 日本.opml", "<opml/>"},
      {"larger than any one write", "big.bin", L"big.bin", Pattern(3 * 1024 * 1024 + 17)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScratchFolder folder;
    Win32Os os;
    const std::string path = folder / c.name;
    os.ReplaceFile(path, c.bytes);
    EXPECT_EQ(ReadRaw(path), c.bytes);
    // Comparing the whole listing, not just looking for the file, also catches any helper file
    // left next to it.
    EXPECT_EQ(Listing(folder.wide()), std::vector{c.wideName});
  }
}

TEST(Win32OsReplace, ReplacesAnEarlierFileWhateverItsSize) {
  // The lengths go down, to zero and up again, so a tail left over from a longer version would
  // show.
  const std::vector<std::string> versions = {
      "a first version that is rather long\r\n", "short", "", Pattern(200000), "again",
  };
  ScratchFolder folder;
  Win32Os os;
  const std::string path = folder / "myFeeds.opml";
  for (std::size_t i = 0; i < versions.size(); ++i) {
    SCOPED_TRACE("version " + std::to_string(i));
    os.ReplaceFile(path, versions[i]);
    EXPECT_EQ(ReadRaw(path), versions[i]);
    EXPECT_EQ(Listing(folder.wide()), std::vector<std::wstring>{L"myFeeds.opml"});
  }
}

TEST(Win32OsReplace, RelativeNamesLandInTheWorkingFolder) {
  ScratchFolder folder;
  WorkingFolder here(folder.wide());
  Win32Os os;
  os.ReplaceFile("myFeeds.opml", "<opml/>");
  EXPECT_EQ(ReadRaw(folder / "myFeeds.opml"), "<opml/>");
  EXPECT_EQ(Listing(folder.wide()), std::vector<std::wstring>{L"myFeeds.opml"});
}

TEST(Win32OsReplace, FailuresLeaveTheEarlierFileAndNoStrayFile) {
  struct Case {
    const char* label;
    const char* name;
    Prepare prepare;
    std::uint32_t code;
    std::optional<std::string> earlier;  // what the path held before, if a file
  };
  const std::vector<Case> cases = {
      {"folder of that name", "myFeeds.opml",
       [](const std::string& path) {
         MakeFolder(path);
         return FileHandle();
       },
       5, std::nullopt},
      {"read-only file", "myFeeds.opml",
       [](const std::string& path) {
         WriteRaw(path, "earlier");
         // Replacing must not get round this attribute. ScratchFolder clears it later, when it
         // deletes the file.
         EXPECT_TRUE(SetFileAttributesW(ToWide(path).c_str(), FILE_ATTRIBUTE_READONLY));
         return FileHandle();
       },
       5, "earlier"},
      {"missing folder", "absent\\myFeeds.opml", [](const std::string&) { return FileHandle(); }, 3,
       std::nullopt},
      {"held open without delete sharing", "myFeeds.opml",
       [](const std::string& path) {
         WriteRaw(path, "earlier");
         // Reading and writing are shared but deleting is not, and that alone keeps the file from
         // being replaced. The code expected is 5 here, not the sharing violation 32.
         return Hold(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
       },
       5, "earlier"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScratchFolder folder;
    Win32Os os;
    const std::string path = folder / c.name;
    FileHandle holder = c.prepare(path);
    // Taken after the preparation, so it already includes the file or folder put in the way. For
    // the missing folder it is empty and has to stay so.
    const std::vector<std::wstring> before = Listing(folder.wide());
    // If nothing is at the path this is INVALID_FILE_ATTRIBUTES, and finding the same value
    // afterwards proves that nothing was created there.
    const DWORD attributes = GetFileAttributesW(ToWide(path).c_str());

    EXPECT_EQ(OsErrorOf([&] { os.ReplaceFile(path, "new content"); }), c.code);

    holder.Reset();
    EXPECT_EQ(Listing(folder.wide()), before);
    EXPECT_EQ(GetFileAttributesW(ToWide(path).c_str()), attributes);
    if (c.earlier) {
      EXPECT_EQ(ReadRaw(path), *c.earlier);
    }
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit included, so it must be ruled
    // out before that bit is tested. The listing above covers only the outer folder, so a stray
    // file inside the folder of that name is looked for here.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      EXPECT_TRUE(Listing(ToWide(path)).empty());
    }
  }
}

TEST(Win32OsReplace, ExportFailureNamesTheFullPathAndTheSystemText) {
  ScratchFolder folder;
  WorkingFolder here(folder.wide());
  Win32Os os;
  // A folder already bearing the export's name makes creating the file fail with code 5. The name
  // passed in is relative, but the message must give the full path in the working folder.
  MakeFolder(folder / kOpmlFileName);
  try {
    WriteOpmlFile(os, kOpmlFileName, {{"Feed", "https://example.org/feed"}});
    ADD_FAILURE() << "WriteOpmlFile did not throw";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + (folder / kOpmlFileName) + "\". " +
                                         TrimSystemText(os.SystemErrorText(5)));
  }
}

// --- Paths, texts, user ------------------------------------------------------------------------

TEST(Win32OsFullPath, ResolvesAgainstTheWorkingFolder) {
  ScratchFolder scratch;
  // The working folder lies one level below the scratch folder, so that the "..\\" case has a
  // known parent to land in. None of the files named in the cases exist.
  const std::string work = scratch / "Wörk 目录";
  MakeFolder(work);
  WorkingFolder here(ToWide(work));
  Win32Os os;
  struct Case {
    const char* input;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"myFeeds.opml", work + "\\myFeeds.opml"},
      {".\\myFeeds.opml", work + "\\myFeeds.opml"},
      {"sub\\..\\myFeeds.opml", work + "\\myFeeds.opml"},
      {"sub/feeds.opml", work + "\\sub\\feeds.opml"},
      {"..\\feeds.opml", scratch / "feeds.opml"},
      {"C:\\Feeds\\myFeeds.opml", "C:\\Feeds\\myFeeds.opml"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(os.FullPath(c.input), c.expected) << c.input;
  }
}

TEST(Win32OsFullPath, GivesBackWhatItCannotResolve) {
  Win32Os os;
  // Names the system will not resolve at all.
  for (const char* path : {"", "   "}) {
    EXPECT_EQ(os.FullPath(path), path) << '"' << path << '"';
  }
}

TEST(Win32OsSystemErrorText, WordsKnownErrorsAndNamesUnknownOnes) {
  Win32Os os;
  for (const std::uint32_t code : {2u, 3u, 5u, 32u}) {
    // The system words its messages in its own language, so only their properties are checked.
    // "System error" begins the fallback text, and finding it would mean that no message was found
    // for a common code.
    const std::string text = os.SystemErrorText(code);
    EXPECT_FALSE(TrimSystemText(text).empty()) << code;
    EXPECT_TRUE(IsValidUtf8(text)) << code;
    EXPECT_EQ(text.find("System error"), std::string::npos) << code << ": " << text;
  }
  // No such message anywhere: the number must still reach the user.
  EXPECT_EQ(os.SystemErrorText(0x2BADBEEF), "System error 732806895");
}

TEST(Win32OsUser, NameIsWhatTheSystemSays) {
  std::array<wchar_t, 257> buffer{};  // the longest user name and its terminating zero
  // Goes in as the capacity in characters, including room for the terminating zero. The comparison
  // below reads the name up to that zero and does not need the length that comes back.
  DWORD size = static_cast<DWORD>(buffer.size());
  ASSERT_TRUE(GetUserNameW(buffer.data(), &size)) << GetLastError();

  Win32Os os;
  const std::string name = os.GetCurrentUserName();
  EXPECT_FALSE(name.empty());
  EXPECT_EQ(name, FromWide(buffer.data()));
}

}  // namespace
}  // namespace orbelin
