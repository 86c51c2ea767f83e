// Calls that newer Windows versions have and older ones lack, looked up when the program runs, so
// that Orbelin.exe still starts where they are missing.
#pragma once

#include "os/win32/WinApi.h"

namespace orbelin::win32 {

// A function of a DLL that every Windows program has loaded anyway, or nullptr on an older
// Windows.
template <class Function>
Function SystemFunction(const wchar_t* module, const char* name) noexcept {
  const HMODULE loaded = GetModuleHandleW(module);
  if (loaded == nullptr) return nullptr;
  // The detour through void(*)() is the sanctioned way between unrelated function pointer types.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(loaded, name)));
}

}  // namespace orbelin::win32
