// What the window shows to UI automation: its class name, its controls' identifiers, and its fonts.
// A font handle means nothing outside the process that made it, so the window also publishes each
// control's font as two window properties that any process can read.
#pragma once

namespace orbelin::automation {

inline constexpr const wchar_t* kMainWindowClass = L"TForm1";

inline constexpr int kLabel1Id = 1001;
inline constexpr int kLabel2Id = 1002;
inline constexpr int kTokenId = 1003;     // txtToken
inline constexpr int kSaveId = 1004;      // btnSave
inline constexpr int kProfilesId = 1005;  // cbb

// On the main window and on every control: the LOGFONT height of its font (negative: character
// height in pixels) as the property's handle value, and the face name as a global atom.
inline constexpr const wchar_t* kFontHeightProp = L"Orbelin.FontHeight";
inline constexpr const wchar_t* kFontFaceAtomProp = L"Orbelin.FontFace";

}  // namespace orbelin::automation
