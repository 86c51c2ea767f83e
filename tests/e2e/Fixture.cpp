/*
 * Prepares the Windows files around an end-to-end run and finds the program to start. The browser
 * paths all derive from the signed-in user's name, and a marker file in the browser folder decides
 * whether the suite may delete anything there. A scenario resets that folder first, then fills it
 * through MakeUserDataDir or WriteBytes. Failed Windows calls and writes that are checked here
 * surface as DriverError.
 */
#include "e2e/Fixture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "e2e/Driver.h"

namespace orbelin::e2e {
namespace {

namespace fs = std::filesystem;

// Left in the browser folder this suite makes, so that it never mistakes a real one for its own.
constexpr wchar_t kMarker[] = L".orbelin-e2e";

fs::path BrowserDir() { return UserDataDir().parent_path(); }

}  // namespace

std::wstring UserName() {
  DWORD length = 0;
  GetUserNameW(nullptr, &length);
  std::vector<wchar_t> name(length + 1, L'\0');
  if (GetUserNameW(name.data(), &length) == 0) {
    throw DriverError("GetUserNameW failed: " + Narrow(SystemText(GetLastError())));
  }
  // Building from the pointer stops at the first null, so the buffer's spare characters stay out
  // of the name and of the paths made from it.
  return std::wstring(name.data());
}

fs::path UserDataDir() {
  return fs::path(L"C:\\Users\\" + UserName() + L"\\AppData\\Local\\Vivaldi\\User Data");
}

bool ResetBrowserFolder() {
  const fs::path browser = BrowserDir();
  if (fs::exists(browser) && !fs::exists(browser / kMarker)) return false;
  fs::create_directories(browser);
  // The marker sits beside "User Data", not in it, so it survives the removal below and lets the
  // next reset through.
  WriteBytes(browser / kMarker, "made by the end-to-end tests; removed freely\r\n");
  fs::remove_all(UserDataDir());
  return true;
}

void MakeUserDataDir() { fs::create_directories(UserDataDir()); }

void WriteBytes(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what is still buffered, so the check after it also catches a write that fails
  // only then.
  out.close();
  if (!out) throw DriverError("cannot write " + Narrow(path.wstring()));
}

std::optional<std::string> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

fs::path FreshWorkDir(const std::wstring& name) {
  std::wstring base(MAX_PATH + 1, L'\0');
  // GetTempPathW returns the length without the closing null, which cuts the buffer to the path
  // itself.
  base.resize(GetTempPathW(static_cast<DWORD>(base.size()), base.data()));
  const fs::path dir = fs::path(base) / L"orbelin-e2e" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::wstring OrbelinExe() {
  std::wstring path;
  if (const wchar_t* fromEnvironment = _wgetenv(L"ORBELIN_EXE"); fromEnvironment != nullptr) {
    path = fromEnvironment;
  } else {
#ifdef ORBELIN_EXE_PATH
    path = Widen(ORBELIN_EXE_PATH);
#else
    throw DriverError("set ORBELIN_EXE to the program under test");
#endif
  }
  return WindowsPath(path);
}

std::wstring WindowsPath(std::wstring path) {
  if (!path.empty() && path.front() == L'/') {
    // "/build/a.exe" becomes "Z:\build\a.exe"; a path that does not start with a slash is returned
    // unchanged.
    for (wchar_t& c : path) {
      if (c == L'/') c = L'\\';
    }
    path = L"Z:" + path;
  }
  return path;
}

// The file must already exist. Others may still open it, but only if they share writing
// themselves. When this throws, the destructor does not run, so it never closes an invalid handle.
HeldForWriting::HeldForWriting(const fs::path& path)
    : file_(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {
  if (file_ == INVALID_HANDLE_VALUE) {
    throw DriverError("cannot hold " + Narrow(path.wstring()) + " open for writing");
  }
}

HeldForWriting::~HeldForWriting() { CloseHandle(file_); }

}  // namespace orbelin::e2e
