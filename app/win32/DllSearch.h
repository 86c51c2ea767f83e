// Where the program may load DLLs from: a safeguard set once at start-up, before anything can load
// one, so that a DLL planted beside the downloaded program or in the working folder is never
// loaded in place of the system's.
#pragma once

namespace orbelin::win32 {

// Lets the program load DLLs from the system folder only, never from beside the .exe or from the
// working directory.
void RestrictDllSearchToSystem() noexcept;

}  // namespace orbelin::win32
