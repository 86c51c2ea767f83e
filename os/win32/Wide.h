// The program keeps text as UTF-8; Win32's W functions want UTF-16 in wchar_t, which is 16 bits
// wide on Windows. The conversions copy code unit by code unit rather than reinterpreting the
// buffer, which would break the aliasing rules between char16_t and wchar_t.
#pragma once

#include <string>
#include <string_view>

#include "os/Utf.h"

namespace orbelin::win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Win32 wide text is UTF-16");

// Ill-formed UTF-8 becomes U+FFFD.
inline std::wstring ToWide(std::string_view text) {
  const std::u16string utf16 = Utf8ToUtf16(text);
  return {utf16.begin(), utf16.end()};
}

// An unpaired surrogate becomes U+FFFD.
inline std::string FromWide(std::wstring_view text) {
  const std::u16string utf16(text.begin(), text.end());
  return Utf16ToUtf8(utf16);
}

}  // namespace orbelin::win32
