// The texts of the window's handlers: the Save command's checks and the general failure handler.
#pragma once

namespace orbelin::texts {

inline constexpr char kInputTheToken[] = "Input the token.";
inline constexpr char kSelectTheProfile[] = "Select the profile of your Feeds.";

// Followed directly by an I/O failure's text, when the profile's "Preferences" cannot be read.
inline constexpr char kPreferencesProbePrefix[] = "Error occurred.";

// A failure that carries no message.
inline constexpr char kUnexpectedFailure[] = "Unexpected failure";

}  // namespace orbelin::texts
