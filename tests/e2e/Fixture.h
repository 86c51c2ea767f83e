// The files around one run of the program: the signed-in user's browser folder, which the
// program reads, and a fresh working folder, where it writes "myFeeds.opml".
#pragma once

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orbelin::e2e {

// The name the program builds its browser folder from.
std::wstring UserName();

// "C:\Users\<name>\AppData\Local\Vivaldi\User Data", without a closing backslash.
std::filesystem::path UserDataDir();

// Removes the browser's "User Data" folder so that a scenario starts from nothing. Refuses (and
// returns false) when the browser folder exists but was not made by this suite: that is a real
// browser's, and a test has no business deleting it.
bool ResetBrowserFolder();

// Makes the browser's "User Data" folder exist (empty unless files are written into it).
void MakeUserDataDir();

// Writes bytes to a file, making its folders first.
void WriteBytes(const std::filesystem::path& path, std::string_view bytes);

// The bytes of a file, or nothing when it does not exist.
std::optional<std::string> ReadBytes(const std::filesystem::path& path);

// A new, empty working folder for one scenario.
std::filesystem::path FreshWorkDir(const std::wstring& name);

// The program under test: ORBELIN_EXE from the environment if set, else the path the build gave.
// A Unix path (a build on Linux run under Wine) is reached through Wine's drive Z:.
std::wstring OrbelinExe();

// A build path as the program under test sees it: a Unix path goes through Wine's drive Z:.
std::wstring WindowsPath(std::wstring path);

// Holds a file open for writing, as another program might, for as long as it lives.
class HeldForWriting {
 public:
  explicit HeldForWriting(const std::filesystem::path& path);
  ~HeldForWriting();
  HeldForWriting(const HeldForWriting&) = delete;
  HeldForWriting& operator=(const HeldForWriting&) = delete;

 private:
  HANDLE file_;
};

}  // namespace orbelin::e2e
