// The texts of finding the browser's profiles, and of a profile that is not among them.
#pragma once

namespace orbelin::texts {

// Followed by an I/O failure's text, when "Local State" cannot be read at start-up. It ends in a
// blank, where the Save command's prefix (app/Texts.h, kPreferencesProbePrefix) has none: the two
// boxes are worded apart on purpose, and each is shown exactly so.
inline constexpr const char* kLocalStateProbePrefix = "Error occurred. ";

// Followed by what went wrong inside the list of profiles.
inline constexpr const char* kErrorParsingJsonData = "Error parsing JSON data: ";
inline constexpr const char* kNoProfileList =
    R"(the profile list is missing or is not an object ("profile" > "info_cache"))";
inline constexpr const char* kDuplicatesNotAllowed = "Duplicates not allowed";

// A display name that names no profile, or none with a plain folder name.
inline constexpr const char* kProfileNotExist = "The selected profile is not exist.";

}  // namespace orbelin::texts
