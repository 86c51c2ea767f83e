// Finding the end of a string's text when it is read back: the scan's one search outside the
// scan, sixteen bytes at a time where SSE2 is built.
#pragma once

namespace orbelin::scan {

// The first '"' or '\\' from p on; there is one before end.
const char* FindQuoteOrBackslash(const char* p, const char* end) noexcept;

}  // namespace orbelin::scan
