// UTF-8 inside, UTF-16 at the Win32 boundary.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orbelin {

// True when the bytes are well-formed UTF-8: no overlong forms, no surrogates, nothing past
// U+10FFFF, no truncated sequence.
bool IsValidUtf8(std::string_view bytes) noexcept;

// Converts valid UTF-8; an ill-formed sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

// Converts UTF-16; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// The number of UTF-16 code units the UTF-8 text needs.
std::size_t Utf16Length(std::string_view text) noexcept;

// Appends the UTF-8 form of a code point (U+FFFD for a surrogate or anything past U+10FFFF).
void AppendUtf8(std::string& out, char32_t code_point);

}  // namespace orbelin
