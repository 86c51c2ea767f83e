// The texts of the window's handlers: the Save command's checks and the general failure handler.
#pragma once

namespace orbelin::texts {

inline constexpr const char* kInputTheToken = "Input the token.";
inline constexpr const char* kSelectTheProfile = "Select the profile of your Feeds.";

// Followed directly by an I/O failure's text, when the profile's "Preferences" cannot be read.
// No blank after the full stop, where start-up's prefix (profiles/Texts.h,
// kLocalStateProbePrefix) has one: the two boxes are worded apart on purpose.
inline constexpr const char* kPreferencesProbePrefix = "Error occurred.";

// A failure that carries no message.
inline constexpr const char* kUnexpectedFailure = "Unexpected failure";

// The window itself cannot come up.
inline constexpr const char* kMainWindowNotCreated = "The main window cannot be created";
inline constexpr const char* kControlsNotCreated = "The window's controls cannot be created";

}  // namespace orbelin::texts
