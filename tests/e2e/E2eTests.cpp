// The real Orbelin.exe, used from outside as a person uses it: every box it shows (kind, caption,
// text, order), its window, its list, and the bytes of the file it writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>
#include <oleacc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/win32/Automation.h"
#include "app/win32/Controls.h"
#include "e2e/Driver.h"
#include "e2e/Fixture.h"

namespace orbelin::e2e {

// How gtest prints what the driver reads, so that a failure shows the texts themselves.
void PrintTo(const std::wstring& text, std::ostream* out) { *out << '"' << Narrow(text) << '"'; }
// Prints the kind and text and leaves out caption, icon and position. StartUp reaches it through
// PrintToString when it reports a surplus box.
void PrintTo(const Box& box, std::ostream* out) {
  *out << BoxKindName(box.kind) << " box \"" << Narrow(box.text) << '"';
}

namespace {

namespace fs = std::filesystem;
namespace automation = orbelin::automation;
namespace win32 = orbelin::win32;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Handed to every Program below except the deliberately hung one, which gets 3 seconds so that its
// test ends soon.
constexpr std::chrono::milliseconds kScenarioBudget{20000};

// --- What a scenario expects ---------------------------------------------------------------------

struct ExpectedBox {
  // Also decides which rules ExpectBox applies: a failure box must show the stop icon and end
  // properly, a message box must show no icon.
  BoxKind kind;
  // The exact text. "{data}" stands for the browser's user-data folder, "{work}" for the working
  // folder, "{sys:N}" for the system's description of error N, trailing full stop removed, as
  // this machine words it, and one "{any}" for wording the program is free to choose.
  std::string text;
  // Honoured by ExpectBoxes. The StartUp test closes its boxes without looking at it, so setting
  // it in a start-up scenario changes nothing.
  CloseBy closeBy = CloseBy::kOkButton;
};

// Turns a pattern into the exact text for this machine and this run. "{any}" is left in place for
// TextMatches to deal with. Each loop searches from the beginning again after a replacement, so a
// replacement text must not contain the placeholder it stands in for, or the loop would not end.
std::wstring Expand(const std::string& pattern, const fs::path& work) {
  std::wstring text = Widen(pattern);
  for (std::size_t at; (at = text.find(L"{work}")) != std::wstring::npos;) {
    text.replace(at, 6, work.wstring());
  }
  for (std::size_t at; (at = text.find(L"{data}")) != std::wstring::npos;) {
    text.replace(at, 6, UserDataDir().wstring());
  }
  // "{sys:N}" has no fixed length, so the closing brace is looked up; a pattern must have one. For
  // "{sys:32}" the number is read from at + 5, wcstoul stops at the brace with 32, and end + 1 -
  // at = 8 characters are replaced.
  for (std::size_t at; (at = text.find(L"{sys:")) != std::wstring::npos;) {
    const std::size_t end = text.find(L'}', at);
    const auto code = static_cast<DWORD>(std::wcstoul(text.c_str() + at + 5, nullptr, 10));
    text.replace(at, end + 1 - at, SystemText(code));
  }
  return text;
}

// Without "{any}" this is plain equality. With it, the text before and the text after must match
// exactly and at least one character must stand between them. For a pattern ending in
// `myFeeds.opml". {any}` the tail is empty, so any non-empty wording after the blank passes. A
// second "{any}" would be compared literally as part of the tail.
bool TextMatches(const std::wstring& seen, const std::wstring& expected) {
  const std::size_t any = expected.find(L"{any}");
  if (any == std::wstring::npos) return seen == expected;
  const std::wstring head = expected.substr(0, any);
  const std::wstring tail = expected.substr(any + 5);
  // The length test comes first for two reasons: it keeps head and tail from overlapping in a
  // short text, and it keeps seen.size() - tail.size() from wrapping below zero in the last
  // comparison.
  return seen.size() > head.size() + tail.size() && seen.compare(0, head.size(), head) == 0 &&
         seen.compare(seen.size() - tail.size(), tail.size(), tail) == 0;
}

// A file of the browser folder, relative to "User Data", with its bytes (a path ending in a
// backslash is an empty folder); or held open for writing.
struct BrowserFile {
  // Must not be empty, since PrepareBrowser looks at its last character. The single path "-" is
  // special: it removes the whole browser folder.
  std::string path;
  // Ignored when the path names a folder or is "-".
  std::string bytes;
  // PrepareBrowser writes such a file like any other; HoldFiles opens it afterwards.
  bool heldForWriting = false;
};

// Ends in ")", so the failure box adds no full stop to it.
constexpr const char* kNoProfileList =
    R"(Error parsing JSON data: the profile list is missing or is not an object ("profile" > )"
    R"("info_cache"))";

// Checks one box against what was expected of it: its kind, its looks and its exact text.
void ExpectBox(const Box& seen, const ExpectedBox& expected, HWND mainWindow,
               const fs::path& work) {
  // Puts the box's text on each failure reported below, which tells the boxes of a multi-box
  // scenario apart.
  SCOPED_TRACE("box \"" + Narrow(seen.text) + "\"");
  EXPECT_EQ(BoxKindName(seen.kind), std::string(BoxKindName(expected.kind)));
  // The predicate form prints both the seen and the expanded text when they do not match, which a
  // bare EXPECT_TRUE would not.
  EXPECT_PRED2(TextMatches, seen.text, Expand(expected.text, work));
  if (expected.kind == BoxKind::kFailure) {
    // The failure box ends every message with a full stop unless it already ends in a control
    // character, a blank or one of "!" to "." (and so never with two).
    ASSERT_FALSE(seen.text.empty());
    // Compares character codes: a closing ")" or quotation mark lies below "." and passes as it
    // is, while a letter lies above it and fails. The assertion before this is fatal because
    // back() needs a non-empty text.
    EXPECT_LE(seen.text.back(), L'.') << "no closing full stop";
    // The size test guards the subtraction: a one-character text would otherwise give substr a
    // huge start position and make it throw.
    EXPECT_FALSE(seen.text.size() >= 2 && seen.text.substr(seen.text.size() - 2) == L"..");
  }
  EXPECT_EQ(seen.caption, L"Orbelin");
  EXPECT_THAT(seen.buttons, ElementsAre(L"OK"));
  EXPECT_EQ(seen.defaultButtonId, IDOK) << "OK is the default button";
  if (expected.kind == BoxKind::kFailure) {
    EXPECT_EQ(seen.icon, BoxIcon::kStop) << "a failure box shows the stop icon";
  } else {
    EXPECT_EQ(seen.icon, BoxIcon::kNone) << "a message box shows no icon";
  }
  // Centred in the work area of the monitor holding the main window (the primary monitor while
  // the window is still being made).
  MONITORINFO monitor{};
  // GetMonitorInfoW fails unless cbSize is set beforehand, and the work area would then stay all
  // zeros.
  monitor.cbSize = sizeof monitor;
  // StartUp passes a null window because its boxes come before the main window, which selects the
  // primary monitor here.
  GetMonitorInfoW(mainWindow != nullptr ? MonitorFromWindow(mainWindow, MONITOR_DEFAULTTOPRIMARY)
                                        : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY),
                  &monitor);
  // Centres are compared rather than edges, so the box's own size does not matter. Halving whole
  // numbers drops a half pixel (edges 101 and 400 give 250, not 250.5), which the tolerance of 2
  // absorbs.
  const long boxX = (seen.rect.left + seen.rect.right) / 2;
  const long boxY = (seen.rect.top + seen.rect.bottom) / 2;
  const long workX = (monitor.rcWork.left + monitor.rcWork.right) / 2;
  const long workY = (monitor.rcWork.top + monitor.rcWork.bottom) / 2;
  EXPECT_NEAR(boxX, workX, 2) << "box not centred horizontally in the work area";
  EXPECT_NEAR(boxY, workY, 2) << "box not centred vertically in the work area";
}

// Reads every box until the program stands still, checks each against the list in order, and
// closes each the way the list says.
void ExpectBoxes(Program& program, const std::vector<ExpectedBox>& expected, const fs::path& work) {
  // Counts surplus boxes as well as expected ones, so the comparison after the loop catches too
  // few boxes and too many alike.
  std::size_t index = 0;
  while (std::optional<Box> box = program.NextBox()) {
    if (index < expected.size()) {
      // The main window is asked for again at each box, and the box is checked before it is
      // closed, while it is still on the screen.
      ExpectBox(*box, expected[index], program.MainWindow(), work);
      program.CloseBox(*box, expected[index].closeBy);
    } else {
      ADD_FAILURE() << "unexpected " << BoxKindName(box->kind) << " box: \"" << Narrow(box->text)
                    << '"';
      // A surplus box is closed too, so the program can go on and the remaining boxes still get
      // read and reported.
      program.CloseBox(*box);
    }
    ++index;
  }
  EXPECT_EQ(index, expected.size()) << "number of boxes shown";
}

// Builds the browser folder from nothing for one scenario. It must run before the Program starts,
// and before HoldFiles, which opens files written here. The fatal assertion leaves the function
// before anything is written, so a folder that ResetBrowserFolder turns down gets no files from
// here.
void PrepareBrowser(const std::vector<BrowserFile>& files) {
  ASSERT_TRUE(ResetBrowserFolder())
      << "a browser folder not made by these tests exists at " << Narrow(UserDataDir().wstring());
  // Made even when the scenario lists no files. That separates MissingLocalState, where the folder
  // exists and error 2 is expected, from NoBrowserFolder, where it does not and error 3 is
  // expected.
  MakeUserDataDir();
  for (const BrowserFile& file : files) {
    // Tested before the other forms, because "-" would otherwise be written as a file of that
    // name.
    if (file.path == "-") {  // no browser folder at all
      fs::remove_all(UserDataDir());
      continue;
    }
    // With "Default\\" a profile folder exists without a Preferences file in it, which gives "File
    // not found" where a missing folder gives "Invalid filename".
    if (file.path.back() == '\\') {
      fs::create_directories(UserDataDir() / Widen(file.path));
    } else {
      WriteBytes(UserDataDir() / Widen(file.path), file.bytes);
    }
  }
}

// Opens the marked files for writing so that the program meets sharing error 32. The caller owns
// the handles through the returned vector and must keep it for as long as the program runs. The
// tests declare it before their Program, so it is destroyed after it.
std::vector<std::unique_ptr<HeldForWriting>> HoldFiles(const std::vector<BrowserFile>& files) {
  std::vector<std::unique_ptr<HeldForWriting>> held;
  for (const BrowserFile& file : files) {
    if (file.heldForWriting) {
      held.push_back(std::make_unique<HeldForWriting>(UserDataDir() / Widen(file.path)));
    }
  }
  return held;
}

// Keeps the order, which the comparison with the list's items depends on.
std::vector<std::wstring> Wide(const std::vector<std::string>& texts) {
  std::vector<std::wstring> wide;
  for (const std::string& text : texts) wide.push_back(Widen(text));
  return wide;
}

// The file the export writes: byte-order mark, the first line, one outline per feed, the last
// line, each line ending in CR LF.
std::string Opml(const std::vector<std::string>& outlines) {
  // Spelled out in full rather than taken from the program's code, so a change in the exported
  // bytes shows as a failure. An empty list gives the first and last lines with nothing between
  // them, which is what EmptyFeedList and NoFeedList expect.
  std::string bytes =
      "\xEF\xBB\xBF"
      R"(<?xml version="1.0" encoding="UTF-8"?><opml version="2.0"><head><title>myFeeds.opml</title></head><body>)"
      "\r\n";
  for (const std::string& outline : outlines) bytes += outline + "\r\n";
  bytes += "</body></opml>\r\n";
  return bytes;
}

// The title fills three attributes: text, description and title. The arguments go in as they are,
// so callers pass text already escaped for XML, such as "Café &amp; Küche".
std::string Outline(const std::string& title, const std::string& site, const std::string& feed) {
  return R"(<outline text=")" + title + R"(" description=")" + title + R"(" htmlUrl=")" + site +
         R"(" language="unknown" title=")" + title + R"(" type="rss" version="RSS2" xmlUrl=")" +
         feed + R"("/>)";
}

// Wraps the profile list in unrelated neighbouring keys, so the program has to find "profile" >
// "info_cache" among others. The argument is pasted in as raw JSON: pass "{}" for an empty list,
// and quote any strings inside it.
std::string LocalState(const std::string& infoCache) {
  return R"({"os_crypt":{"key":"x"},"profile":{"last_used":"Default","info_cache":)" + infoCache +
         "},\"browser\":{}}";
}

// Places the feed list at "vivaldi" > "rss" > "settings" with unrelated keys beside it. The
// argument is raw JSON and need not be valid: PreferencesNotUtf8 passes a broken byte sequence
// through here.
std::string Preferences(const std::string& settings) {
  return R"({"vivaldi":{"rss":{"settings":)" + settings + R"(},"theme":1},"other":[1,2]})";
}

// Item 0 of the list is "Home", read from the folder "Default"; item 1 is "Work", read from
// "Profile 1". The picks in the Save scenarios rely on this order.
const std::string kTwoProfiles =
    LocalState(R"({"Default":{"name":"Home"},"Profile 1":{"name":"Work"}})");

// Names each test after its scenario instead of a number. gtest accepts only letters, digits and
// underscores here and needs each name to be unique within its suite.
template <class Scenario>
std::string NameOf(const ::testing::TestParamInfo<Scenario>& param) {
  return param.param.name;
}

// --- Start-up ------------------------------------------------------------------------------------

struct StartUpScenario {
  // Serves as the test's name and as the name of its working folder.
  std::string name;
  std::vector<BrowserFile> files;
  // In the order shown. An empty list means that the program must start without a box.
  std::vector<ExpectedBox> boxes;
  // The list's items from top to bottom, compared in order.
  std::vector<std::string> items;
};

// Without this, gtest would describe the parameter by dumping the bytes of the struct.
void PrintTo(const StartUpScenario& scenario, std::ostream* out) { *out << scenario.name; }

class StartUp : public ::testing::TestWithParam<StartUpScenario> {};

TEST_P(StartUp, ShowsItsBoxesThenTheWindowWithTheProfilesFound) {
  const StartUpScenario& scenario = GetParam();
  // The order of these steps matters: files are written, then some are held open, and only then
  // does the program start, because it reads Local State while starting.
  PrepareBrowser(scenario.files);
  const auto held = HoldFiles(scenario.files);
  const fs::path work = FreshWorkDir(Widen(scenario.name));

  Program program(OrbelinExe(), work.wstring(), kScenarioBudget);
  std::size_t index = 0;
  // Does the work of ExpectBoxes with two differences: it also requires that the main window is
  // not yet shown, and it passes no main window, so boxes are expected in the centre of the
  // primary monitor.
  while (std::optional<Box> box = program.NextBox()) {
    EXPECT_FALSE(box->mainWindowShown) << "a start-up box shows before the window";
    if (index < scenario.boxes.size()) ExpectBox(*box, scenario.boxes[index], nullptr, work);
    if (index >= scenario.boxes.size())
      ADD_FAILURE() << "unexpected " << ::testing::PrintToString(*box);
    program.CloseBox(*box);
    ++index;
  }
  EXPECT_EQ(index, scenario.boxes.size()) << "number of boxes shown";

  // Read after the last box is closed. Even a scenario with a failure box may have items here,
  // namely those added before the failure.
  EXPECT_THAT(program.ProfileItems(), ElementsAreArray(Wide(scenario.items)));
  // CB_ERR is what a combo box answers when no item is selected.
  EXPECT_EQ(program.ProfileSelection(), CB_ERR) << "nothing is selected at start";
  EXPECT_EQ(program.ProfileText(), L"");
  EXPECT_FALSE(ReadBytes(work / L"myFeeds.opml")) << "start-up writes no file";
}

// Fixed English wording, unlike the "{sys:N}" texts, so it is expected the same whatever language
// Windows uses. It ends in a full stop, so the failure box adds none.
const std::string kNoMapping =
    "No mapping for the Unicode character exists in the target multi-byte code page.";

// Text that is not JSON, an empty file and a bare number start silently with an empty list. A file
// that cannot be opened gives a message box and then a failure box. A bad entry stops the reading
// but keeps what came before: with names A, B, A, C the second A fails, so A and B stay and C is
// never added. Duplicates are told apart by case, since "Person 1" and "person 1" both appear, and
// the numeric name 7 becomes "7".
INSTANTIATE_TEST_SUITE_P(
    LocalStateFiles, StartUp,
    ::testing::Values(
        StartUpScenario{
            "ProfilesInDocumentOrder",
            {{"Local State",
              LocalState(R"({"Profile 3":{"name":"Zoë"},"Default":{"name":"Person 1"},)"
                         R"("Profile 1":{"name":"person 1","avatar":"x"},"Profile 9":{"name":7},)"
                         R"("Profile 2":{"name":"日本語"}})")}},
            {},
            {"Zoë", "Person 1", "person 1", "7", "日本語"}},
        StartUpScenario{"ByteOrderMark",
                        {{"Local State", "\xEF\xBB\xBF" + kTwoProfiles}},
                        {},
                        {"Home", "Work"}},
        StartUpScenario{"EmptyInfoCache", {{"Local State", LocalState("{}")}}, {}, {}},
        StartUpScenario{"NotJson", {{"Local State", "this is not JSON\r\n"}}, {}, {}},
        StartUpScenario{"EmptyFile", {{"Local State", ""}}, {}, {}},
        StartUpScenario{"ScalarTopLevel", {{"Local State", "123"}}, {}, {}},
        StartUpScenario{"MissingLocalState",
                        {},
                        {{BoxKind::kMessage, "Error occurred. File not found"},
                         {BoxKind::kFailure, R"(Cannot open file "{data}\Local State". {sys:2}.)"}},
                        {}},
        StartUpScenario{"NoBrowserFolder",
                        {{"-", ""}},
                        {{BoxKind::kMessage, "Error occurred. Invalid filename"},
                         {BoxKind::kFailure, R"(Cannot open file "{data}\Local State". {sys:3}.)"}},
                        {}},
        StartUpScenario{
            "LocalStateHeldOpenForWriting",
            {{"Local State", kTwoProfiles, true}},
            {{BoxKind::kMessage, "Error occurred. I/O error 32"},
             {BoxKind::kFailure, R"(Cannot open file "{data}\Local State". {sys:32}.)"}},
            {}},
        StartUpScenario{"TopLevelArray",
                        {{"Local State", "[1]"}},
                        {{BoxKind::kFailure, "Invalid class typecast."}},
                        {}},
        StartUpScenario{"NotUtf8",
                        {{"Local State", "{\"profile\":\"\xFF\"}"}},
                        {{BoxKind::kFailure, kNoMapping}},
                        {}},
        StartUpScenario{
            "DuplicateNameKeepsEarlierProfiles",
            {{"Local State", LocalState(R"({"Default":{"name":"A"},"Profile 1":{"name":"B"},)"
                                        R"("Profile 2":{"name":"A"},"Profile 3":{"name":"C"}})")}},
            {{BoxKind::kFailure, "Error parsing JSON data: Duplicates not allowed."}},
            {"A", "B"}},
        StartUpScenario{"EntryNotAnObject",
                        {{"Local State", LocalState(R"({"Default":{"name":"A"},"Profile 1":5})")}},
                        {{BoxKind::kFailure, "Error parsing JSON data: Invalid class typecast."}},
                        {"A"}},
        StartUpScenario{"NamelessProfilesAreEmptyItemsAndTheSecondIsADuplicate",
                        {{"Local State",
                          LocalState(R"({"Default":{},"Profile 1":{"name":"B"},"Profile 2":{}})")}},
                        {{BoxKind::kFailure, "Error parsing JSON data: Duplicates not allowed."}},
                        {"", "B"}},
        StartUpScenario{"NoProfileList",
                        {{"Local State", R"({"profile":{}})"}},
                        {{BoxKind::kFailure, kNoProfileList}},
                        {}},
        StartUpScenario{"ProfileListNotAnObject",
                        {{"Local State", R"({"profile":{"info_cache":[]}})"}},
                        {{BoxKind::kFailure, kNoProfileList}},
                        {}}),
    NameOf<StartUpScenario>);

// --- The window ----------------------------------------------------------------------------------

class Window : public ::testing::Test {
 protected:
  // Each test gets its own process, started on the two good profiles. A failed assertion here
  // makes gtest skip the test body, so the bodies can use program_ without checking it.
  void SetUp() override {
    PrepareBrowser({{"Local State", kTwoProfiles}});
    work_ = FreshWorkDir(L"Window");
    // Constructed in place only now, because the browser files and the working folder must exist
    // before the program starts.
    program_.emplace(OrbelinExe(), work_.wstring(), kScenarioBudget);
    ASSERT_TRUE(program_->CloseAllBoxes().empty()) << "no box at start with a good Local State";
  }
  fs::path work_;
  // Optional because a Program cannot be made until SetUp has prepared its files. gtest destroys
  // the fixture after each test, and the program with it.
  std::optional<Program> program_;
};

TEST_F(Window, HasItsCaptionStylesSizeAndFont) {
  // One snapshot serves all the checks below, so they describe the same moment.
  const WindowShot shot = program_->ReadWindow();
  EXPECT_EQ(shot.caption, L"Orbelin");
  EXPECT_TRUE(shot.style & WS_CAPTION);
  EXPECT_TRUE(shot.style & WS_SYSMENU) << "system menu";
  EXPECT_TRUE(shot.style & WS_THICKFRAME) << "sizeable border";
  EXPECT_TRUE(shot.style & WS_MINIMIZEBOX) << "minimise box";
  EXPECT_FALSE(shot.style & WS_MAXIMIZEBOX) << "no maximise box";
  // Sizes and fonts are compared with the constants of Controls.h, so a change of design there
  // moves the expectation along with it.
  EXPECT_EQ(shot.client.cx, win32::kClientWidth);
  EXPECT_EQ(shot.client.cy, win32::kClientHeight);
  EXPECT_EQ(shot.fontHeight, win32::kWindowFontHeight);
  EXPECT_EQ(shot.fontFace, win32::kFontFace);
  // The window itself owns the task-bar button: no other window of the program shows.
  EXPECT_EQ(shot.owner, nullptr);
  // A tool window would get no task-bar button even without an owner.
  EXPECT_FALSE(shot.exStyle & WS_EX_TOOLWINDOW);
  EXPECT_THAT(program_->VisibleWindows(), ElementsAre(shot.hwnd));
  // Centred on the screen when first shown.
  const long centreX = (shot.windowRect.left + shot.windowRect.right) / 2;
  const long centreY = (shot.windowRect.top + shot.windowRect.bottom) / 2;
  // Measured against the whole primary screen, task bar included, whereas the boxes are centred in
  // the work area.
  EXPECT_NEAR(centreX, GetSystemMetrics(SM_CXSCREEN) / 2, 2);
  EXPECT_NEAR(centreY, GetSystemMetrics(SM_CYSCREEN) / 2, 2);
}

TEST_F(Window, HasItsControlsWhereTheyBelong) {
  const WindowShot shot = program_->ReadWindow();
  // Together with the lookup by id below, equal counts mean that no design is missing and no extra
  // control has crept in. The assertion is fatal because the later checks depend on the full set.
  ASSERT_EQ(shot.controls.size(), win32::kControls.size());
  for (const win32::ControlDesign& design : win32::kControls) {
    SCOPED_TRACE(Narrow(design.name));
    const Control* control = shot.ById(design.id);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->className, design.class_name);
    // A null text marks a control whose content is not fixed by the design.
    if (design.text != nullptr) {  // the token box's text is checked below
      EXPECT_EQ(control->text, design.text);
    }
    EXPECT_TRUE(control->visible);
    // This Box is the design's rectangle, not the message box type of the driver that goes by the
    // same name.
    const win32::Box& place = design.place;
    EXPECT_EQ(control->rect.left, place.x);
    EXPECT_EQ(control->rect.top, place.y);
    if (design.fit == win32::Fit::Text) {
      // Labels are sized to their text; the designed size is their least.
      EXPECT_GE(control->rect.right - control->rect.left, place.width);
      EXPECT_GE(control->rect.bottom - control->rect.top, place.height);
    } else {
      EXPECT_EQ(control->rect.right, place.Right());
      EXPECT_EQ(control->rect.bottom, place.Bottom());
    }
    EXPECT_EQ(control->fontHeight, win32::kControlFontHeight);
    EXPECT_EQ(control->fontFace, win32::kFontFace);
  }
  // The list takes no typing and keeps its items in the order added.
  const LONG listStyle = shot.ById(automation::kProfilesId)->style;
  // The two lowest bits hold the combo box type as a number from 1 to 3, not as separate flags.
  // CBS_DROPDOWNLIST is 3, so a single-bit test would also accept the types that allow typing.
  EXPECT_EQ(listStyle & 3, CBS_DROPDOWNLIST);
  // With CBS_SORT the items would be rearranged alphabetically, and the document order that the
  // start-up scenarios expect would be lost.
  EXPECT_FALSE(listStyle & CBS_SORT);
  // The token box is one line of unlimited text holding a token of 32 upper-case hex digits.
  const LONG tokenStyle = shot.ById(automation::kTokenId)->style;
  EXPECT_FALSE(tokenStyle & ES_MULTILINE);
  EXPECT_FALSE(tokenStyle & ES_READONLY);
  // Compared with "at least" so that a larger limit passes too. An edit control left at its
  // default would stop at 32767 characters of typing.
  EXPECT_GE(program_->TokenLimit(), 0x7FFFFFFEU) << "the token box has no length limit";
  const std::wstring token = program_->TokenText();
  EXPECT_EQ(token.size(), 32U) << Narrow(token);
  // Lower-case digits fail here. The length is checked separately, since all_of is true for an
  // empty text.
  EXPECT_TRUE(std::all_of(token.begin(), token.end(), [](wchar_t c) {
    return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F');
  })) << Narrow(token);
}

TEST_F(Window, PaintsTheButtonFaceBackground) {
  const WindowShot shot = program_->ReadWindow();
  POINT empty{520, 300};  // a spot of the client area no control covers
  // The pixel is read from the screen, so the point has to be in screen coordinates.
  ClientToScreen(shot.hwnd, &empty);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const auto until = Clock::now() + std::chrono::seconds(3);
  // Also what GetPixel returns on failure. It equals no real colour, so a failed reading counts as
  // not painted yet and is tried again.
  COLORREF seen = CLR_INVALID;
  // The window is painted by another process at its own pace, so the pixel is polled for up to 3
  // seconds. Waiting on this process's own handle serves as a pause of 20 ms: the handle is not
  // signalled while the process runs, so the wait times out and the loop goes on.
  do {
    HDC screen = GetDC(nullptr);
    seen = GetPixel(screen, empty.x, empty.y);
    ReleaseDC(nullptr, screen);
  } while (seen != face && Clock::now() < until &&
           WaitForSingleObject(GetCurrentProcess(), 20) == WAIT_TIMEOUT);
  EXPECT_EQ(seen, face);
}

// A screen reader names an edit box or a drop-down list after the static text just before it in
// the z-order: the token box must be read out as "1. Input the token", not as the list's label.
TEST_F(Window, NamesEachFieldForScreenReadersAfterTheLabelJustBeforeIt) {
  const WindowShot shot = program_->ReadWindow();
  std::vector<int> zOrder;
  for (const Control& control : shot.controls) zOrder.push_back(control.id);
  // Each label must come directly before its field. The same order without the labels is the one
  // the Tab test walks through: token, button, list.
  EXPECT_THAT(zOrder, ElementsAre(automation::kLabel1Id, automation::kTokenId, automation::kSaveId,
                                  automation::kLabel2Id, automation::kProfilesId));

  // Asks Windows itself for the window just above in the z-order, which checks the pairing
  // independently of the order in the snapshot. It gives 0, the id of neither label, when the
  // field is the topmost one.
  const auto labelBefore = [](HWND field) {
    const HWND previous = GetWindow(field, GW_HWNDPREV);
    return previous != nullptr ? GetDlgCtrlID(previous) : 0;
  };
  EXPECT_EQ(labelBefore(program_->ControlById(automation::kTokenId)), automation::kLabel1Id);
  EXPECT_EQ(labelBefore(program_->ControlById(automation::kProfilesId)), automation::kLabel2Id);
  const Control* label1 = shot.ById(automation::kLabel1Id);
  const Control* label2 = shot.ById(automation::kLabel2Id);
  ASSERT_NE(label1, nullptr);
  ASSERT_NE(label2, nullptr);
  EXPECT_EQ(label1->text, L"1. Input the token");
  EXPECT_EQ(label2->text, L"2. Select the profile of your Feeds");
}

TEST_F(Window, TabGoesFromTokenToButtonToListAndRoundAgain) {
  HWND token = program_->ControlById(automation::kTokenId);
  HWND save = program_->ControlById(automation::kSaveId);
  HWND list = program_->ControlById(automation::kProfilesId);
  // Has to come before the click below, which would put the focus there anyway.
  EXPECT_EQ(program_->Focus(), token) << "the token box has the focus at start";
  // Gives the round a known starting point by real input, so the three Tab presses that follow
  // must end where they began.
  program_->ClickInto(token);
  EXPECT_EQ(program_->PressTab(), save);
  EXPECT_EQ(program_->PressTab(), list);
  EXPECT_EQ(program_->PressTab(), token);
}

TEST_F(Window, KeepsTheButtonAlongTheBottomWhenResized) {
  // Taken before the resize, since the new size and the expected growth are both worked out from
  // it.
  const WindowShot before = program_->ReadWindow();
  const int width = before.windowRect.right - before.windowRect.left + 150;
  const int height = before.windowRect.bottom - before.windowRect.top + 90;
  // As a drag of the border would: the window gets the new size and lays itself out.
  SetWindowPos(before.hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
  const WindowShot after = program_->ReadWindow();
  // The border and caption keep their thickness, so the client area must grow by the same 150 and
  // 90 as the whole window.
  EXPECT_EQ(after.client.cx, before.client.cx + 150);
  EXPECT_EQ(after.client.cy, before.client.cy + 90);
  const Control* save = after.ById(automation::kSaveId);
  ASSERT_NE(save, nullptr);
  // The button is to span the full new width and sit on the bottom edge. The height check below
  // makes sure that it moved down rather than stretched.
  EXPECT_EQ(save->rect.left, 0);
  EXPECT_EQ(save->rect.right, after.client.cx);
  EXPECT_EQ(save->rect.bottom, after.client.cy);
  EXPECT_EQ(save->rect.bottom - save->rect.top,
            win32::Design(win32::Control::btnSave).place.height);
  const Control* token = after.ById(automation::kTokenId);
  ASSERT_NE(token, nullptr);
  const win32::Box& tokenPlace = win32::Design(win32::Control::txtToken).place;
  EXPECT_EQ(token->rect.left, tokenPlace.x) << "the other controls stay where they are";
  EXPECT_EQ(token->rect.top, tokenPlace.y);
}

TEST_F(Window, ClosingItEndsTheProgram) { EXPECT_EQ(program_->CloseWindow(), 0U); }

// --- The window as a screen reader reads it ------------------------------------------------------

// IAccessible's identifier, written out: in a static MinGW link the one taken from liboleacc.a has
// been seen to hold other bytes.
constexpr IID kIAccessible = {
    0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// What Microsoft Active Accessibility says of a window, from this process, as a screen reader hears
// it: its name, role and value.
struct Heard {
  bool reached = false;
  std::wstring name;
  long role = 0;
  std::wstring value;
};

std::wstring Take(BSTR text) {
  std::wstring taken = text != nullptr ? std::wstring(text, SysStringLen(text)) : std::wstring();
  SysFreeString(text);
  return taken;
}

Heard Hear(HWND window, LONG object) {
  Heard heard;
  IAccessible* accessible = nullptr;
  if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(object), kIAccessible,
                                        reinterpret_cast<void**>(&accessible))) ||
      accessible == nullptr) {
    return heard;
  }
  heard.reached = true;
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR text = nullptr;
  if (accessible->get_accName(self, &text) == S_OK) heard.name = Take(text);
  VARIANT role{};
  VariantInit(&role);
  if (accessible->get_accRole(self, &role) == S_OK && role.vt == VT_I4) heard.role = role.lVal;
  VariantClear(&role);
  text = nullptr;
  if (accessible->get_accValue(self, &text) == S_OK) heard.value = Take(text);
  accessible->Release();
  return heard;
}

bool UnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// A screen reader names a field after the label before it, says what kind of control it is and
// reads out its value. Windows' own accessibility answers every line of this. Wine's (measured with
// Wine 8) names the window and the token box and gives the token box's role and value, but gives
// the button and the list the role of a plain client area and the list its item's text for a name
// and no value: under Wine those lines take Wine's answer or Windows', and on Windows only
// Windows'.
TEST_F(Window, ReadsAsAScreenReaderHearsIt) {
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  const bool wine = UnderWine();
  program_->PickProfile(1);
  const std::wstring token = program_->TokenText();

  const Heard window = Hear(program_->MainWindow(), OBJID_CLIENT);
  ASSERT_TRUE(window.reached) << "the window cannot be reached through accessibility";
  EXPECT_EQ(window.name, L"Orbelin");
  if (!wine) {
    const Heard frame = Hear(program_->MainWindow(), OBJID_WINDOW);
    EXPECT_EQ(frame.name, L"Orbelin");
    EXPECT_EQ(frame.role, ROLE_SYSTEM_WINDOW);
  }

  const Heard tokenBox = Hear(program_->ControlById(automation::kTokenId), OBJID_CLIENT);
  ASSERT_TRUE(tokenBox.reached);
  EXPECT_EQ(tokenBox.name, L"1. Input the token");
  EXPECT_EQ(tokenBox.role, ROLE_SYSTEM_TEXT);
  EXPECT_EQ(tokenBox.value, token);

  const Heard save = Hear(program_->ControlById(automation::kSaveId), OBJID_CLIENT);
  ASSERT_TRUE(save.reached);
  EXPECT_EQ(save.name, L"Save the Feeds");
  if (wine && save.role == ROLE_SYSTEM_CLIENT) {
    std::printf("Wine calls the button a client area; Windows must call it a push button\n");
  } else {
    EXPECT_EQ(save.role, ROLE_SYSTEM_PUSHBUTTON);
  }

  const Heard list = Hear(program_->ControlById(automation::kProfilesId), OBJID_CLIENT);
  ASSERT_TRUE(list.reached);
  if (wine && list.role == ROLE_SYSTEM_CLIENT) {
    std::printf(
        "Wine reads the list as a client area named \"%s\"; Windows must read it as a combo "
        "box named after its label, with the chosen profile for its value\n",
        Narrow(list.name).c_str());
    EXPECT_EQ(list.name, L"Work") << "Wine names it after its text";
    EXPECT_EQ(list.value, L"");
  } else {
    EXPECT_EQ(list.name, L"2. Select the profile of your Feeds");
    EXPECT_EQ(list.role, ROLE_SYSTEM_COMBOBOX);
    EXPECT_EQ(list.value, L"Work");
  }
  CoUninitialize();
}

// --- Save ----------------------------------------------------------------------------------------

struct SaveScenario {
  std::string name;
  std::vector<BrowserFile> files;
  // An empty string clears the box, which differs from no value at all: the first brings "Input
  // the token.", the second leaves the default token and passes that check.
  std::optional<std::string> token;  // typed over the default token; nothing: left as it is
  int pick;                          // the item picked in the list; -1: none
  std::vector<ExpectedBox> boxes;
  // When it has a value, it takes precedence in the checks over the two flags below.
  std::optional<std::string> file;  // the bytes of "myFeeds.opml" afterwards; nothing: no file
  // With no value in file the earlier bytes must survive untouched; with a value they must be
  // replaced completely.
  bool earlierFile = false;         // a "myFeeds.opml" is there before the click
  // Makes creating the output fail, which is how FolderInTheWayOfTheFile gets its failure box.
  bool folderInTheWay = false;      // a folder named "myFeeds.opml" is there before the click
};

void PrintTo(const SaveScenario& scenario, std::ostream* out) { *out << scenario.name; }

const std::string kEarlierFile = "an earlier export, somewhat longer than the new one\r\n";

class Save : public ::testing::TestWithParam<SaveScenario> {};

// Sets up the folders, starts the program, enters the token and the profile, clicks Save, and then
// checks the boxes, the output file, the working folder and the state of the window, in that
// order.
TEST_P(Save, ShowsItsBoxesAndWritesTheFile) {
  const SaveScenario& scenario = GetParam();
  PrepareBrowser(scenario.files);
  const auto held = HoldFiles(scenario.files);
  const fs::path work = FreshWorkDir(Widen(scenario.name));
  const fs::path output = work / L"myFeeds.opml";
  // Whatever is to stand in the output's place is put there before the program starts.
  if (scenario.earlierFile) WriteBytes(output, kEarlierFile);
  if (scenario.folderInTheWay) fs::create_directory(output);

  Program program(OrbelinExe(), work.wstring(), kScenarioBudget);
  // A start-up box would otherwise be taken for the first box of the click, so none may appear
  // here.
  ASSERT_TRUE(program.CloseAllBoxes().empty()) << "no box at start";
  if (scenario.token) program.TypeToken(Widen(*scenario.token));
  if (scenario.pick >= 0) program.PickProfile(scenario.pick);
  program.PressSave();
  // Returns once the program stands still, so the file is read below after the export has ended
  // and not halfway through.
  ExpectBoxes(program, scenario.boxes, work);

  if (scenario.file) {
    // A missing file shows as a failed comparison here, since both sides can be empty.
    EXPECT_EQ(ReadBytes(output), scenario.file);
  } else if (scenario.earlierFile) {
    EXPECT_EQ(ReadBytes(output), kEarlierFile) << "the earlier file is left as it was";
  } else if (scenario.folderInTheWay) {
    EXPECT_TRUE(fs::is_directory(output)) << "the folder is left as it was";
  } else {
    EXPECT_FALSE(ReadBytes(output)) << "no file is written";
  }
  // Nothing else is left in the working folder (no temporary file beside the output).
  std::vector<std::wstring> left;
  // At most one entry is expected, so the unspecified order of a directory listing does not
  // matter.
  for (const auto& entry : fs::directory_iterator(work)) {
    left.push_back(entry.path().filename().wstring());
  }
  if (scenario.file || scenario.earlierFile || scenario.folderInTheWay) {
    EXPECT_THAT(left, ElementsAre(L"myFeeds.opml"));
  } else {
    EXPECT_THAT(left, ::testing::IsEmpty());
  }
  // After the boxes the window is usable again, with the focus back on the button. A run on Windows
  // (the test bundle) proves this against Windows' own activation, which gives the window itself
  // the focus; and its own Esc, which the scenarios use on both kinds of box.
  HWND main = program.MainWindow();
  // A modal box disables its owner while it is open, so this shows that the window was enabled
  // again.
  EXPECT_TRUE(IsWindowEnabled(main));
  EXPECT_EQ(program.ActiveWindow(), main);
  EXPECT_EQ(program.Focus(), program.ControlById(automation::kSaveId));
}

const std::string kFeeds = Preferences(R"([
  {"title":"Plain","url":"http://example.com/feed.xml"},
  {"title":"Secure","url":"https://secure.example.org/a/b/rss"},
  {"title":"No scheme","url":"bare.example.net/path/x"},
  {"title":"Host only","url":"http://host.example:8080"},
  {"title":"Café & Küche","url":"https://küche.example/feed?a=1&b=2"},
  {"title":"日本語ニュース","url":"https://news.example.jp/rss","id":"x"},
  {"url":"http://order.example/u","title":"Url first"},
  {"title":"Quote \" and <tag>","url":"http://q.example/x"},
  {"title":"Tab\there","url":"HTTPS://Caps.example/x"},
  {"title":"first","title":"second","url":"http://dup.example/"},
  {"title":7,"url":"http://num.example/7"},
  {"url":"http://notitle.example/"},
  {"title":"No url"},
  {"title":"Line\nbreak\rand\u0001control","url":"http://lines.example/a\tb"}
])");

const std::string kFeedsFile = Opml({
    Outline("Plain", "http://example.com", "http://example.com/feed.xml"),
    Outline("Secure", "https://secure.example.org", "https://secure.example.org/a/b/rss"),
    Outline("No scheme", "http://bare.example.net", "bare.example.net/path/x"),
    Outline("Host only", "http://host.example:8080", "http://host.example:8080"),
    Outline("Café &amp; Küche", "https://küche.example", "https://küche.example/feed?a=1&amp;b=2"),
    Outline("日本語ニュース", "https://news.example.jp", "https://news.example.jp/rss"),
    Outline("Url first", "http://order.example", "http://order.example/u"),
    Outline("Quote &quot; and &lt;tag>", "http://q.example", "http://q.example/x"),
    Outline("Tab&#9;here", "https://Caps.example", "HTTPS://Caps.example/x"),
    Outline("second", "http://dup.example", "http://dup.example/"),
    Outline("7", "http://num.example", "http://num.example/7"),
    Outline("", "http://notitle.example", "http://notitle.example/"),
    Outline("No url", "http://", ""),
    Outline("Line&#10;break&#13;and\xEF\xBF\xBD"
            "control",
            "http://lines.example", "http://lines.example/a&#9;b"),
});

// A single feed, so its export is much shorter than that of kFeeds. SaveTwice depends on that to
// show that no old tail remains.
const std::string kWorkFeeds =
    Preferences(R"([{"title":"Работа","url":"https://work.example/rss"}])");
const std::string kWorkFile =
    Opml({Outline("Работа", "https://work.example", "https://work.example/rss")});

// The argument becomes the Preferences of item 0, "Home". Item 1, "Work", has kWorkFeeds each
// time, which shows whether the export followed the pick.
std::vector<BrowserFile> TwoProfilesWith(const std::string& homePreferences) {
  return {{"Local State", kTwoProfiles},
          {"Default\\Preferences", homePreferences},
          {"Profile 1\\Preferences", kWorkFeeds}};
}

// The token is checked before the profile, so with both missing only the token is asked for; three
// blanks count as a token. A nameless profile is treated as no selection. Here "Error occurred."
// is followed directly by the reason, whereas the start-up texts have a blank between them. The
// flags after the file value are earlierFile and then folderInTheWay. Most failing scenarios that
// reach Preferences set the first, to show that a failed export leaves the old file alone.
INSTANTIATE_TEST_SUITE_P(
    Clicks, Save,
    ::testing::Values(
        SaveScenario{"EmptyToken",
                     TwoProfilesWith(kFeeds),
                     "",
                     0,
                     {{BoxKind::kMessage, "Input the token.", CloseBy::kEscape}},
                     std::nullopt},
        SaveScenario{"EmptyTokenAndNoProfileSaysOnlyTheToken",
                     TwoProfilesWith(kFeeds),
                     "",
                     -1,
                     {{BoxKind::kMessage, "Input the token.", CloseBy::kCloseBox}},
                     std::nullopt},
        SaveScenario{"NoProfile",
                     TwoProfilesWith(kFeeds),
                     std::nullopt,
                     -1,
                     {{BoxKind::kMessage, "Select the profile of your Feeds."}},
                     std::nullopt},
        SaveScenario{"NamelessProfile",
                     {{"Local State", LocalState(R"({"Default":{},"Profile 1":{"name":"B"}})")},
                      {"Default\\Preferences", kFeeds}},
                     std::nullopt,
                     0,
                     {{BoxKind::kMessage, "Select the profile of your Feeds."}},
                     std::nullopt},
        SaveScenario{
            "UnsafeFolderName",
            {{"Local State", LocalState(R"({"..":{"name":"Up"}})")}, {"Preferences", kFeeds}},
            std::nullopt,
            0,
            {{BoxKind::kMessage, "The selected profile is not exist."}},
            std::nullopt},
        SaveScenario{
            "MissingPreferences",
            {{"Local State", kTwoProfiles}, {"Default\\", ""}},
            std::nullopt,
            0,
            {{BoxKind::kMessage, "Error occurred.File not found"},
             {BoxKind::kFailure, R"(Cannot open file "{data}\Default\Preferences". {sys:2}.)"}},
            std::nullopt,
            true},
        SaveScenario{
            "MissingProfileFolder",
            {{"Local State", kTwoProfiles}},
            std::nullopt,
            1,
            {{BoxKind::kMessage, "Error occurred.Invalid filename"},
             {BoxKind::kFailure, R"(Cannot open file "{data}\Profile 1\Preferences". {sys:3}.)",
              CloseBy::kEscape}},
            std::nullopt},
        SaveScenario{
            "PreferencesHeldOpenForWriting",
            {{"Local State", kTwoProfiles}, {"Default\\Preferences", kFeeds, true}},
            std::nullopt,
            0,
            {{BoxKind::kMessage, "Error occurred.I/O error 32"},
             {BoxKind::kFailure, R"(Cannot open file "{data}\Default\Preferences". {sys:32}.)"}},
            std::nullopt,
            true},
        // The failure box adds a full stop after a letter.
        SaveScenario{"PreferencesTopLevelArray",
                     TwoProfilesWith("[]"),
                     std::nullopt,
                     0,
                     {{BoxKind::kFailure, "Invalid class typecast.", CloseBy::kCloseBox}},
                     std::nullopt,
                     true},
        SaveScenario{"FeedNotAnObject",
                     TwoProfilesWith(Preferences(R"([{"title":"a","url":"b"},5])")),
                     std::nullopt,
                     0,
                     {{BoxKind::kFailure, "Invalid class typecast."}},
                     std::nullopt,
                     true},
        SaveScenario{"PreferencesNotUtf8",
                     TwoProfilesWith(Preferences("[{\"title\":\"\xC3\x28\"}]")),
                     std::nullopt,
                     0,
                     {{BoxKind::kFailure, kNoMapping}},
                     std::nullopt,
                     true},
        SaveScenario{"PreferencesNotJsonSaysNothing",
                     TwoProfilesWith("{\"vivaldi\":"),
                     std::nullopt,
                     0,
                     {},
                     std::nullopt,
                     true},
        SaveScenario{"Feeds",
                     TwoProfilesWith(kFeeds),
                     std::nullopt,
                     0,
                     {{BoxKind::kMessage, "Opml file is saved!"}},
                     kFeedsFile},
        SaveScenario{"SecondProfileWithBlankTokenReplacesAnEarlierFile",
                     TwoProfilesWith(kFeeds),
                     "   ",
                     1,
                     {{BoxKind::kMessage, "Opml file is saved!"}},
                     kWorkFile,
                     true},
        SaveScenario{"FolderInTheWayOfTheFile",
                     TwoProfilesWith(kFeeds),
                     std::nullopt,
                     0,
                     {{BoxKind::kFailure, R"(Cannot create file "{work}\myFeeds.opml". {any})"}},
                     std::nullopt,
                     false,
                     true},
        SaveScenario{"EmptyFeedList",
                     TwoProfilesWith(Preferences("[]")),
                     std::nullopt,
                     0,
                     {{BoxKind::kMessage, "Opml file is saved!"}},
                     Opml({})},
        SaveScenario{"NoFeedList",
                     TwoProfilesWith(R"({"vivaldi":{"rss":{}}})"),
                     std::nullopt,
                     0,
                     {{BoxKind::kMessage, "Opml file is saved!"}},
                     Opml({})}),
    NameOf<SaveScenario>);

// --- Saving twice --------------------------------------------------------------------------------

TEST(SaveTwice, TheSecondExportReplacesTheFirst) {
  // One process serves all three exports below, so anything it kept from an earlier click would
  // show in a later file.
  PrepareBrowser(TwoProfilesWith(kFeeds));
  const fs::path work = FreshWorkDir(L"SaveTwice");
  Program program(OrbelinExe(), work.wstring(), kScenarioBudget);
  ASSERT_TRUE(program.CloseAllBoxes().empty());

  program.PickProfile(0);
  program.PressSave();
  ExpectBoxes(program, {{BoxKind::kMessage, "Opml file is saved!"}}, work);
  // The long file must really be there before the next step, or the replacement by a shorter one
  // would prove nothing.
  EXPECT_EQ(ReadBytes(work / L"myFeeds.opml"), kFeedsFile);

  // Another profile: a shorter file, which must not keep the tail of the longer one.
  program.PickProfile(1);
  program.PressSave();
  ExpectBoxes(program, {{BoxKind::kMessage, "Opml file is saved!"}}, work);
  EXPECT_EQ(ReadBytes(work / L"myFeeds.opml"), kWorkFile);

  // The same profile again after its feeds changed: the file follows the change.
  WriteBytes(UserDataDir() / L"Profile 1" / L"Preferences", Preferences("[]"));
  // Nothing is picked again: the selection stays on item 1 and the program is still running, so
  // the new result can come only from reading Preferences anew at the click.
  program.PressSave();
  ExpectBoxes(program, {{BoxKind::kMessage, "Opml file is saved!"}}, work);
  EXPECT_EQ(ReadBytes(work / L"myFeeds.opml"), Opml({}));
}

// --- The driver itself ---------------------------------------------------------------------------

// The program that hangs: ORBELIN_E2E_HUNG in the environment, which CTest sets (and the test
// bundle's runner sets to the bundle's copy).
std::wstring HungProgram() {
  const wchar_t* path = _wgetenv(L"ORBELIN_E2E_HUNG");
  if (path == nullptr) throw DriverError("set ORBELIN_E2E_HUNG to the hanging test program");
  return WindowsPath(path);
}

TEST(Driver, GivesUpOnAHungProgramInTimeAndEndsIt) {
  const fs::path work = FreshWorkDir(L"Hung");
  const auto budget = std::chrono::milliseconds(3000);
  const auto start = Clock::now();
  DWORD processId = 0;
  {
    Program program(HungProgram(), work.wstring(), budget);
    processId = program.ProcessId();
    EXPECT_THROW(program.NextBox(), DriverError);
  }
  EXPECT_LT(Clock::now() - start, budget + std::chrono::seconds(6));
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
  if (process != nullptr) {
    EXPECT_EQ(WaitForSingleObject(process, 0), WAIT_OBJECT_0) << "the hung program still runs";
    CloseHandle(process);
  }
}

}  // namespace
}  // namespace orbelin::e2e
