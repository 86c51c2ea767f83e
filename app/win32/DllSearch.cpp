// The start-up safeguard on where DLLs are loaded from.
#include "app/win32/DllSearch.h"

#include "app/win32/SystemFunction.h"
#include "os/win32/WinApi.h"

namespace orbelin::win32 {

void RestrictDllSearchToSystem() noexcept {
  // Present on Windows 8 and later, and on Windows 7 with its loader update.
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  const auto set_directories =
      SystemFunction<SetDefaultDllDirectoriesFn>(L"kernel32.dll", "SetDefaultDllDirectories");
  if (set_directories != nullptr) set_directories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  // The working directory is never searched either, whatever the system's default.
  SetDllDirectoryW(L"");
}

}  // namespace orbelin::win32
