// Typed lookups that fetch a named member and check its kind in one step. A missing member, one of
// another kind, a none argument and an empty key all give the empty result, so lookups chain.
// The file's name, uJSON_Helper, is the name these lookups are known by; kept on purpose: do not
// rename it.
#pragma once

#include <string>
#include <string_view>

#include "json/JSONValue.h"

namespace orbelin {

// The first member named key (exact, after decoding) of an object; none otherwise.
JSONValue JsonGetMember(JSONValue object, std::string_view key);

// The member's text when it is a string (decoded) or a number (as written); empty text otherwise.
std::string JSONGetString(JSONValue object, std::string_view key);
// The member when it is an array; none otherwise.
JSONValue JSONGetArray(JSONValue value, std::string_view key);
// The member when it is an object; none otherwise.
JSONValue JSONGetObject(JSONValue value, std::string_view key);

}  // namespace orbelin
