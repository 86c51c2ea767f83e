// Where the system layer says the user's local application data is: the shell's answer, which
// follows the setting in the user's registry wherever it points. Each case sets that setting for
// its own run and puts back what was there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/win32/Handle.h"
#include "os/win32/Wide.h"
#include "os/win32/Win32Os.h"
#include "os/win32/WinApi.h"

namespace orbelin {
namespace {

// The user's own setting that the shell reads the folder from.
constexpr wchar_t kShellFolders[] =
    LR"(Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders)";
constexpr wchar_t kLocalAppData[] = L"Local AppData";

// An open registry key, given back through RegCloseKey.
struct RegistryKeyTraits : win32::HandleTraits<HKEY> {
  static bool Close(HKEY key) noexcept { return RegCloseKey(key) == ERROR_SUCCESS; }
};
using RegistryKey = win32::UniqueHandle<RegistryKeyTraits>;

class LocalAppDataSetting {
 public:
  explicit LocalAppDataSetting(const std::wstring& folder) {
    HKEY key = nullptr;
    const LSTATUS opened = RegCreateKeyExW(HKEY_CURRENT_USER, kShellFolders, 0, nullptr, 0,
                                           KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr);
    if (opened != ERROR_SUCCESS) {
      ADD_FAILURE() << "cannot open the shell folders' key: " << opened;
      return;
    }
    key_.Reset(key);
    DWORD size = 0;
    if (RegQueryValueExW(key_.Get(), kLocalAppData, nullptr, &type_, nullptr, &size) ==
        ERROR_SUCCESS) {
      saved_.resize(size);
      had_ = RegQueryValueExW(key_.Get(), kLocalAppData, nullptr, &type_, saved_.data(), &size) ==
             ERROR_SUCCESS;
      saved_.resize(size);
    }
    const auto* bytes = reinterpret_cast<const BYTE*>(folder.c_str());
    const auto length = static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t));
    EXPECT_EQ(RegSetValueExW(key_.Get(), kLocalAppData, 0, REG_EXPAND_SZ, bytes, length),
              ERROR_SUCCESS);
  }
  LocalAppDataSetting(const LocalAppDataSetting&) = delete;
  LocalAppDataSetting& operator=(const LocalAppDataSetting&) = delete;
  ~LocalAppDataSetting() {
    if (!key_) return;
    if (had_) {
      RegSetValueExW(key_.Get(), kLocalAppData, 0, type_, saved_.data(),
                     static_cast<DWORD>(saved_.size()));
    } else {
      RegDeleteValueW(key_.Get(), kLocalAppData);
    }
  }

 private:
  RegistryKey key_;
  DWORD type_ = 0;
  std::vector<BYTE> saved_;
  bool had_ = false;
};

TEST(Win32OsLocalAppData, IsWhereTheUsersSettingPointsWhateverItsDriveOrName) {
  // Folders that need not exist: the shell gives the setting, and the caller reads what it needs.
  const std::wstring folders[] = {
      LR"(Q:\Profiles\alice.CORP\AppData\Local)",
      L"C:\\Users\\Zo\u00EB.000\\AppData\\Local",
      LR"(\\server\home\alice\Local)",
  };
  for (const std::wstring& folder : folders) {
    SCOPED_TRACE(win32::FromWide(folder));
    const LocalAppDataSetting setting(folder);
    Win32Os os;
    EXPECT_EQ(os.LocalAppDataFolder(), win32::FromWide(folder));
  }
}

TEST(Win32OsLocalAppData, ExpandsTheVariablesOfTheSetting) {
  wchar_t profile[MAX_PATH + 1] = {};
  ASSERT_GT(GetEnvironmentVariableW(L"USERPROFILE", profile, MAX_PATH + 1), 0U);
  const LocalAppDataSetting setting(LR"(%USERPROFILE%\Moved\Local)");
  Win32Os os;
  EXPECT_EQ(os.LocalAppDataFolder(), win32::FromWide(std::wstring(profile) + LR"(\Moved\Local)"));
}

}  // namespace
}  // namespace orbelin
