// Decoding a string's escapes, done the first time the string's text is asked for.
#pragma once

#include <cstddef>

namespace orbelin {

// Decodes the escapes of a string's text, which the reader has checked, into out, which has room
// for length bytes (the decoded form is never longer). Gives the decoded length. A lone surrogate
// becomes U+FFFD.
std::size_t DecodeEscapes(const unsigned char* p, std::size_t length, unsigned char* out) noexcept;

}  // namespace orbelin
