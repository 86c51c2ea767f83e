// What the window shows to UI automation: its class name, its controls' identifiers, and its fonts.
// A font handle means nothing outside the process that made it, so the window also publishes each
// control's font as two window properties that any process can read.
//
// The tests use the program from outside through these alone: the end-to-end driver (tests/e2e)
// finds the window by its class name and each control by its identifier, and reads every font
// through the two properties; the window's tests (tests/window) read the properties too. Both take
// the names from this header, so renaming one stops them compiling, while a new value moves along
// with them and passes: what it breaks is any other program that finds the window by the old
// value, and the one stand-in that writes its value out (below).
#pragma once

namespace orbelin::automation {

// The end-to-end suite's stand-in for a hung program (tests/e2e/HungWindow.cpp) writes this class
// name out for itself; under a new name here the driver no longer finds that stand-in.
inline constexpr const wchar_t* kMainWindowClass = L"TForm1";

inline constexpr int kLabel1Id = 1001;
inline constexpr int kLabel2Id = 1002;
inline constexpr int kTokenId = 1003;     // txtToken
inline constexpr int kSaveId = 1004;      // btnSave
inline constexpr int kProfilesId = 1005;  // cbb

// On the main window and on every control: the LOGFONT height of its font (negative: character
// height in pixels) as the property's handle value, and the face name as a global atom.
// The end-to-end driver reads them, since from another process they are the only way to see a
// font; the window's tests read them too, hold them against the font each control really draws
// with, and check that they are gone by the time a control gets WM_DESTROY. A property missing
// from one of those windows, one whose value is not that window's font, or one still there as the
// windows go fails those tests.
inline constexpr const wchar_t* kFontHeightProp = L"Orbelin.FontHeight";
inline constexpr const wchar_t* kFontFaceAtomProp = L"Orbelin.FontFace";

}  // namespace orbelin::automation
