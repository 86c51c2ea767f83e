// The real window, made in this process with an in-memory system behind it. Boxes are modal, so a
// thread timer, which their message loops run, looks at each box as it stands and then closes it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "os/win32/WinApi.h"
#include <commctrl.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/win32/Automation.h"
#include "app/win32/Boxes.h"
#include "app/win32/Controls.h"
#include "app/win32/Dpi.h"
#include "app/win32/TForm1.h"
#include "support/Fakes.h"

namespace orbelin::win32 {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace orbelin::fakes;

// FakeOs keeps its files in a map by full path, so this must match, character for character, the
// path the form asks for. The fake's user is alice, and its local application data folder is left
// empty here.
constexpr const char* kLocalState =
    "C:\\Users\\alice\\AppData\\Local\\Vivaldi\\User Data\\Local State";

// The buffer starts zeroed, so a null or dead window gives an empty string. A name longer than 63
// characters would be cut, as the last place holds the terminator.
std::wstring ClassOf(HWND window) {
  wchar_t name[64]{};
  GetClassNameW(window, name, 64);
  return name;
}

// The extra place is for the terminator GetWindowTextW writes. The length asked for first may be
// larger than the real one, so the string is cut to the count really copied; an empty window gives
// an empty string.
std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// GetWindowRect answers in screen coordinates, which a null source window means to
// MapWindowPoints. The RECT is passed as its two corner points, so both are moved into the
// parent's client coordinates.
RECT ClientRectIn(HWND control, HWND parent) {
  RECT rect{};
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

RECT WorkAreaOf(HMONITOR monitor) {
  MONITORINFO info{};
  // GetMonitorInfoW fails unless the size is filled in first.
  info.cbSize = sizeof info;
  GetMonitorInfoW(monitor, &info);
  return info.rcWork;
}

// Compares the left margin with the right and the top with the bottom. One pixel of difference is
// allowed because an odd remainder cannot be halved: a box 401 wide in an area 1920 wide may stand
// at 759, which leaves 759 on one side and 760 on the other.
bool CentredIn(const RECT& box, const RECT& area) {
  return std::abs((box.left - area.left) - (area.right - box.right)) <= 1 &&
         std::abs((box.top - area.top) - (area.bottom - box.bottom)) <= 1;
}

// A box as it was while open.
struct SeenBox {
  std::wstring caption;
  std::vector<std::wstring> texts;  // the static texts, in child order
  bool hasIcon = false;
  int buttons = 0;
  // Null for a box opened without an owner, as those shown during creation are expected to be.
  HWND owner = nullptr;
  RECT rect{};
  // False while a modal box holds its owner disabled. It is also false when the watcher was given
  // no main window, since IsWindowEnabled fails on null.
  bool mainWindowEnabled = true;
};

enum class Dismiss { Ok, Escape, CloseBox };

// Looks at each box this thread opens and dismisses it the given way.
class BoxWatcher {
 public:
  // Starts a 30 ms timer on the calling thread, so the watcher must be made on the thread that
  // opens the boxes, and before the call that opens one, because that call does not return until
  // the box is closed. The main window may be null where it does not exist yet.
  explicit BoxWatcher(HWND mainWindow, Dismiss how = Dismiss::Ok) : main_(mainWindow), how_(how) {
    // Set before the timer starts, as Tick reaches the watcher through it.
    current_ = this;
    // With no window the system picks the timer's id itself, and that returned id is what
    // KillTimer needs later. Tick is then called by whichever message loop of this thread
    // dispatches the timer message, a modal box's own loop included.
    timer_ = SetTimer(nullptr, 0, 30, Tick);
  }
  // A copy would stop the same timer a second time and clear current_ under the watcher still in
  // use.
  BoxWatcher(const BoxWatcher&) = delete;
  BoxWatcher& operator=(const BoxWatcher&) = delete;
  // KillTimer leaves a timer message that is already queued where it is. Clearing current_ makes
  // Tick do nothing if a later loop still dispatches one.
  ~BoxWatcher() {
    KillTimer(nullptr, timer_);
    current_ = nullptr;
  }
  // One entry for each look, not for each box: a box still open at the next tick is recorded
  // again. That is why a size of 1 shows that the first attempt to close it worked.
  std::vector<SeenBox> seen;

 private:
  static BOOL CALLBACK Child(HWND child, LPARAM data) {
    auto& box = *reinterpret_cast<SeenBox*>(data);
    const std::wstring name = ClassOf(child);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(child, GWL_STYLE));
    // The static control's type is a number in the low bits of its style, not a flag, so it is
    // masked out and compared whole. Testing the bits of SS_ICON alone would also match other
    // types.
    if (name == L"Static" && (style & SS_TYPEMASK) == SS_ICON) {
      box.hasIcon = true;
    } else if (name == L"Static" && !TextOf(child).empty()) {
      box.texts.push_back(TextOf(child));
    } else if (name == L"Button" && IsWindowVisible(child)) {
      // Hidden buttons are left out, so the count is what a person would see.
      ++box.buttons;
    }
    return TRUE;
  }

  static BOOL CALLBACK Top(HWND window, LPARAM) {
    // #32770 is the system's dialog class, which message boxes and task dialogs both have.
    // Returning TRUE goes on to the next window, so the main window and hidden windows are passed
    // over.
    if (!IsWindowVisible(window) || ClassOf(window) != L"#32770") return TRUE;
    BoxWatcher& self = *current_;
    SeenBox box;
    box.caption = TextOf(window);
    box.owner = GetWindow(window, GW_OWNER);
    GetWindowRect(window, &box.rect);
    box.mainWindowEnabled = IsWindowEnabled(self.main_) != FALSE;
    EnumChildWindows(window, Child, reinterpret_cast<LPARAM>(&box));
    // Recorded before the box is dismissed, while its texts, owner and place can still be read.
    self.seen.push_back(box);
    // A box that ignored being dismissed three times is ended outright, so that a fault shows as a
    // failed expectation rather than a test that never ends.
    if (++self.looks_ > 3) {
      EndDialog(window, IDCANCEL);
      return FALSE;
    }
    switch (self.how_) {
      case Dismiss::Ok:
        // Posted rather than sent, so that the box closes from its own message loop after this
        // timer callback has returned.
        PostMessageW(window, WM_COMMAND, IDOK, 0);
        break;
      case Dismiss::Escape:
        // Goes to the focused window through the queue, as a real key press does. A box's loop
        // gets to see the key and turn it into a cancel; a sent message would bypass the loop.
        PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0);
        break;
      case Dismiss::CloseBox:
        // The same command the system sends for a click on the caption's close button.
        PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    }
    return FALSE;  // one box per tick
  }

  // Looks through the top-level windows of this thread alone, so boxes of other threads or
  // processes are not touched.
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (current_ != nullptr) EnumThreadWindows(GetCurrentThreadId(), Top, 0);
  }

  // A timer callback carries no pointer of the caller's, so the watcher is found through this
  // static. Only one may live at a time: a second would take the first one's place, and its end
  // would leave the first blind.
  static inline BoxWatcher* current_ = nullptr;
  HWND main_;
  Dismiss how_;
  UINT_PTR timer_ = 0;
  // Counts looks over the watcher's whole life, not for each box. A fourth look ends its box
  // outright whichever box that is, so a test that opens more than three needs a new watcher for
  // the later ones.
  int looks_ = 0;
};

// Each test gets a fake system with four profiles and an empty state. Creation is left to the
// test, so that it can first change the files or failures the form reads while being created.
class Window : public ::testing::Test {
 protected:
  Window() {
    // The names are neither in alphabetical nor in reverse order, so a sorted list would show, and
    // the last profile has no name at all. The file must be in place before Create, which already
    // lists the profiles.
    os.files[kLocalState] =
        R"({"profile":{"info_cache":{"Default":{"name":"Work"},"Profile 1":{"name":"Ärger"},)"
        R"("Profile 2":{"name":"Alpha"},"Profile 3":{}}}})";
  }
  ~Window() override {
    form.reset();
    // Closing the window asked the message loop to end; the next test has a loop of its own.
    MSG message;
    // The filter takes quit messages alone. One left in the thread's queue would end the next
    // test's first message loop at once, and with it any box that loop was serving.
    while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }

  // A box raised during creation blocks in here until it is closed, so a test that expects one
  // needs a live watcher beforehand. The reference holds until the fixture ends or Create is
  // called again, which replaces the form.
  TForm1& Create() {
    form = std::make_unique<TForm1>(GetModuleHandleW(nullptr), os, state);
    form->Create();
    return *form;
  }

  // Handles what is waiting and returns once the queue is empty, where a GetMessage loop would
  // block.
  void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }

  // The system and the state are declared before the form that is given them, so they are
  // destroyed after it. Creation fills the state, which tests then read here.
  FakeOs os;
  AppState state;
  std::unique_ptr<TForm1> form;
};

TEST_F(Window, IsAHiddenTopLevelWindowOfItsOwnAfterCreation) {
  const HWND main = Create().Handle();
  EXPECT_EQ(ClassOf(main), automation::kMainWindowClass);
  EXPECT_EQ(TextOf(main), L"Orbelin");
  EXPECT_FALSE(IsWindowVisible(main));  // shown only after FormCreate, by the caller
  EXPECT_EQ(GetWindow(main, GW_OWNER), nullptr);
  EXPECT_EQ(GetParent(main), nullptr);

  const LONG_PTR style = GetWindowLongPtrW(main, GWL_STYLE);
  // WS_CAPTION is made of two bits, so the masked style is compared with the whole value; a test
  // for non-zero would pass with a mere border.
  for (const long wanted : {WS_CAPTION, WS_SYSMENU, WS_THICKFRAME, WS_MINIMIZEBOX})
    EXPECT_EQ(style & wanted, wanted);
  EXPECT_EQ(style & WS_MAXIMIZEBOX, 0);
  EXPECT_NE(GetWindowLongPtrW(main, GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
}

TEST_F(Window, HasItsDesignedClientAreaCentredOnThePrimaryMonitor) {
  const HWND main = Create().Handle();
  const UINT dpi = DpiOf(main);
  RECT client{};
  // A client rectangle starts at 0, 0, so its right and bottom are the width and height.
  GetClientRect(main, &client);
  EXPECT_EQ(client.right, Scale(kClientWidth, dpi));
  EXPECT_EQ(client.bottom, Scale(kClientHeight, dpi));

  RECT frame{};
  GetWindowRect(main, &frame);
  EXPECT_TRUE(
      CentredIn(frame, WorkAreaOf(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY))));
}

// The controls, made in this order, end up in this z-order.
std::vector<HWND> ZOrder(HWND main) {
  // GW_CHILD gives the topmost child and GW_HWNDNEXT the one below it, so the list runs from top
  // to bottom. It is empty for a window without children.
  std::vector<HWND> order;
  for (HWND child = GetWindow(main, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    order.push_back(child);
  }
  return order;
}

TEST_F(Window, PutsEachLabelJustBeforeTheControlItNamesInTheZOrder) {
  TForm1& window = Create();
  // Accessibility tools name an edit box or a list after the label that comes just before it in
  // this order, and the Tab key follows the same order.
  EXPECT_THAT(ZOrder(window.Handle()), ElementsAre(window.Label1, window.txtToken, window.btnSave,
                                                   window.Label2, window.cbb));
}

TEST_F(Window, MakesItsControlsWithTheirTextsStylesAndPlaces) {
  TForm1& window = Create();
  const HWND main = window.Handle();
  ASSERT_EQ(DpiOf(main), 96U) << "the places below are those at 96 DPI";

  // Widens the narrow token one character at a time, which is right for ASCII text, and takes
  // exactly 32 characters.
  const std::wstring token(ORBELIN_DEFAULT_TOKEN, ORBELIN_DEFAULT_TOKEN + 32);
  const std::vector<HWND> order = ZOrder(main);
  ASSERT_EQ(order.size(), kControls.size());
  for (std::size_t row = 0; row < kControls.size(); ++row) {
    // The rows of kControls are matched with the windows by position, so the table must list the
    // controls in z-order. A control added out of turn fails here on its id.
    const ControlDesign& design = kControls[row];
    SCOPED_TRACE(testing::Message() << design.name);
    const HWND control = order[row];
    EXPECT_EQ(GetDlgCtrlID(control), design.id);
    EXPECT_EQ(ClassOf(control), design.class_name);
    // A design without a text stands for the token box, which starts with the default token.
    EXPECT_EQ(TextOf(control), design.text != nullptr ? design.text : token);
    // The control's own style bits; a drop-down list hands WS_VSCROLL on to its list.
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE));
    // The low word holds the bits a control class defines for itself; the general window styles
    // are in the high word. Just the bits the design asks for are compared, so further ones do not
    // matter.
    EXPECT_EQ(LOWORD(style) & LOWORD(design.style), LOWORD(design.style));
    // A negative tab order means that Tab skips the control.
    EXPECT_EQ((style & WS_TABSTOP) != 0, design.tab_order >= 0);
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_EXSTYLE));
    EXPECT_EQ(exStyle & design.ex_style, design.ex_style);

    const RECT place = ClientRectIn(control, main);
    EXPECT_EQ(place.left, design.place.x);
    EXPECT_EQ(place.top, design.place.y);
    // Labels may grow to their text; everything else has its exact size.
    if (design.fit == Fit::Text) {
      EXPECT_GE(place.right, design.place.Right());
      EXPECT_GE(place.bottom, design.place.Bottom());
    } else {
      EXPECT_EQ(place.right, design.place.Right());
      EXPECT_EQ(place.bottom, design.place.Bottom());
    }
  }
}

TEST_F(Window, SizesTheLabelsSoTheirTextIsNotClipped) {
  TForm1& window = Create();
  for (const HWND label : {window.Label1, window.Label2}) {
    const HDC dc = GetDC(label);
    const auto font = reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0));
    // A fresh device context has the system font selected, so the label's own font must go in
    // before measuring, or the size would be that of other text. The old font goes back before the
    // context is released.
    const HGDIOBJ old = SelectObject(dc, font);
    const std::wstring text = TextOf(label);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    RECT client{};
    GetClientRect(label, &client);
    EXPECT_GE(client.right, size.cx);
    EXPECT_GE(client.bottom, size.cy);
  }
}

TEST_F(Window, TabsFromTheTokenToTheButtonToTheList) {
  TForm1& window = Create();
  const HWND main = window.Handle();
  // FALSE asks for the next tab stop and TRUE for the previous one. The search wraps round, so the
  // list leads back to the token box and, backwards, the token box to the list.
  EXPECT_EQ(GetNextDlgTabItem(main, window.txtToken, FALSE), window.btnSave);
  EXPECT_EQ(GetNextDlgTabItem(main, window.btnSave, FALSE), window.cbb);
  EXPECT_EQ(GetNextDlgTabItem(main, window.cbb, FALSE), window.txtToken);
  EXPECT_EQ(GetNextDlgTabItem(main, window.txtToken, TRUE), window.cbb);
  for (const HWND label : {window.Label1, window.Label2})
    EXPECT_EQ(GetWindowLongPtrW(label, GWL_STYLE) & WS_TABSTOP, 0);
}

TEST_F(Window, HasADropDownListThatCannotBeTypedInAndIsNotSorted) {
  TForm1& window = Create();
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(window.cbb, GWL_STYLE));
  // The kind of combo box is a number in the two lowest bits: 1 is simple, 2 drop-down, 3
  // drop-down list. Masking with 3 and comparing whole tells the last from the other two, which
  // can be typed in.
  EXPECT_EQ(style & 3U, static_cast<DWORD>(CBS_DROPDOWNLIST));
  EXPECT_EQ(style & CBS_SORT, 0U);
  EXPECT_EQ(SendMessageW(window.cbb, CB_GETCURSEL, 0, 0), CB_ERR);
}

TEST_F(Window, ListsTheProfilesInTheirFileOrderBeforeItIsShown) {
  TForm1& window = Create();
  EXPECT_FALSE(IsWindowVisible(window.Handle()));
  ASSERT_EQ(SendMessageW(window.cbb, CB_GETCOUNT, 0, 0), 4);
  std::vector<std::string> items;
  for (WPARAM i = 0; i < 4; ++i) {
    // Each row is selected in turn so that its name is read through ProfileText, the way the
    // program reads it.
    SendMessageW(window.cbb, CB_SETCURSEL, i, 0);
    items.push_back(window.ProfileText());
  }
  EXPECT_THAT(items, ElementsAre("Work", "Ärger", "Alpha", ""));
  // The nameless profile counts here as it does in the list, so rows and directories stay equal in
  // number.
  EXPECT_EQ(state.ProfileDirs.Size(), 4U);
}

TEST_F(Window, ReadsTheTokenWholeAndTheSelectedProfile) {
  TForm1& window = Create();
  EXPECT_EQ(window.TokenText(), ORBELIN_DEFAULT_TOKEN);
  // Blanks at both ends must survive, and characters outside ASCII must come back as UTF-8.
  SetWindowTextW(window.txtToken, L"  ä b\u20AC  ");
  EXPECT_EQ(window.TokenText(), "  ä b€  ");
  SetWindowTextW(window.txtToken, L"");
  EXPECT_EQ(window.TokenText(), "");

  EXPECT_EQ(window.ProfileText(), "");  // nothing selected
  SendMessageW(window.cbb, CB_SETCURSEL, 1, 0);
  EXPECT_EQ(window.ProfileText(), "Ärger");
  // An index of -1 clears the selection. The message answers CB_ERR even then, so its result says
  // nothing of success.
  SendMessageW(window.cbb, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  EXPECT_EQ(window.ProfileText(), "");
}

TEST_F(Window, TakesATokenOfAnyLength) {
  TForm1& window = Create();
  SetWindowTextW(window.txtToken, L"");
  // What a user types or pastes goes through the edit box's limit, which a plain
  // SetWindowText would not.
  const std::wstring pasted(70000, L'A');
  SendMessageW(window.txtToken, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(pasted.c_str()));
  // Well above the 32767 characters an edit box takes by default, so the text would be cut if the
  // form left that limit as it was.
  EXPECT_EQ(window.TokenText().size(), 70000U);
}

TEST_F(Window, PublishesEachFontForOtherProcesses) {
  TForm1& window = Create();
  const UINT dpi = DpiOf(window.Handle());
  const auto check = [&](HWND target, int height) {
    // The property's handle value is the height itself, not a pointer, so another process can read
    // it.
    EXPECT_EQ(reinterpret_cast<INT_PTR>(GetPropW(target, automation::kFontHeightProp)),
              Scale(height, dpi));
    // The face name is kept as a global atom, whose table all processes of the session share. A
    // missing property gives atom 0, the name stays empty and the comparison fails.
    const auto atom = static_cast<ATOM>(
        reinterpret_cast<UINT_PTR>(GetPropW(target, automation::kFontFaceAtomProp)));
    wchar_t face[LF_FACESIZE]{};
    GlobalGetAtomNameW(atom, face, LF_FACESIZE);
    EXPECT_STREQ(face, kFontFace);
  };
  check(window.Handle(), kWindowFontHeight);
  for (const ControlDesign& design : kControls) {
    SCOPED_TRACE(testing::Message() << design.name);
    const HWND control = GetDlgItem(window.Handle(), design.id);
    check(control, kControlFontHeight);
    // And the font the control really draws with is that one.
    LOGFONTW font{};
    ASSERT_NE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)),
                         sizeof font, &font),
              0);
    EXPECT_EQ(font.lfHeight, Scale(kControlFontHeight, dpi));
    EXPECT_STREQ(font.lfFaceName, kFontFace);
  }
}

TEST_F(Window, ShowsDiscoveryFailuresBeforeTheWindowWithoutAnOwner) {
  os.files.clear();
  // The value is a Windows error number; 3 is ERROR_PATH_NOT_FOUND.
  os.failures[kLocalState] = 3;
  // Made before Create because both boxes open and close inside it, and with null because there is
  // no main window yet.
  BoxWatcher watcher(nullptr);
  TForm1& window = Create();
  EXPECT_FALSE(IsWindowVisible(window.Handle()));
  ASSERT_EQ(watcher.seen.size(), 2U);

  const SeenBox& message = watcher.seen[0];
  EXPECT_EQ(message.caption, L"Orbelin");
  EXPECT_THAT(message.texts, ElementsAre(L"Error occurred. Invalid filename"));
  EXPECT_FALSE(message.hasIcon);
  EXPECT_EQ(message.buttons, 1);
  EXPECT_EQ(message.owner, nullptr);

  const SeenBox& failure = watcher.seen[1];
  EXPECT_EQ(failure.caption, L"Orbelin");
  ASSERT_EQ(failure.texts.size(), 1U);
  // A search from the end limited to position 0 finds the text at the very start or not at all, so
  // this is a test of the beginning. The rest of the path and the system's error text are left
  // open.
  EXPECT_EQ(failure.texts[0].rfind(L"Cannot open file \"C:\\Users\\alice\\", 0), 0U);
  EXPECT_EQ(failure.texts[0].back(), L'.');
  EXPECT_TRUE(failure.hasIcon);
  EXPECT_EQ(failure.buttons, 1);
  EXPECT_EQ(failure.owner, nullptr);

  // Both in the middle of the primary monitor's work area.
  const RECT work = WorkAreaOf(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
  for (const SeenBox& box : watcher.seen) EXPECT_TRUE(CentredIn(box.rect, work));
  // The failure does not stop creation: the window exists, with an empty list.
  EXPECT_EQ(SendMessageW(window.cbb, CB_GETCOUNT, 0, 0), 0);
}

class ShownWindow : public Window {
 protected:
  TForm1& CreateAndShow() {
    TForm1& window = Create();
    window.Show(SW_SHOWNORMAL);
    // Handles the messages that showing the window queued, so that tests start from a settled
    // window.
    Pump();
    return window;
  }
};

TEST_F(ShownWindow, StartsWithTheFocusInTheTokenBox) {
  TForm1& window = CreateAndShow();
  EXPECT_TRUE(IsWindowVisible(window.Handle()));
  EXPECT_EQ(GetFocus(), window.txtToken);
}

TEST_F(ShownWindow, ShowsAMessageAsAModalTaskDialogAndGivesTheFocusBack) {
  TForm1& window = CreateAndShow();
  // Away from the middle, so that a box centred on its owner would not pass for one centred on
  // the monitor.
  SetWindowPos(window.Handle(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  SetWindowTextW(window.txtToken, L"");
  SetFocus(window.btnSave);
  BoxWatcher watcher(window.Handle());
  // Returns only when the box is closed: the click runs the save, the save opens the box, and the
  // box's own loop runs the watcher's timer, which closes it. Everything below therefore sees the
  // state afterwards, and the watcher holds the state during the box.
  SendMessageW(window.btnSave, BM_CLICK, 0, 0);

  ASSERT_EQ(watcher.seen.size(), 1U);
  const SeenBox& box = watcher.seen[0];
  EXPECT_EQ(box.caption, L"Orbelin");
  EXPECT_THAT(box.texts, ElementsAre(L"Input the token."));
  EXPECT_FALSE(box.hasIcon);
  EXPECT_EQ(box.buttons, 1);
  EXPECT_EQ(box.owner, window.Handle());
  // A disabled owner is what makes the box modal: it takes no clicks or keys until the box goes.
  EXPECT_FALSE(box.mainWindowEnabled);

  EXPECT_TRUE(CentredIn(box.rect,
                        WorkAreaOf(MonitorFromWindow(window.Handle(), MONITOR_DEFAULTTOPRIMARY))));

  EXPECT_TRUE(IsWindowEnabled(window.Handle()));
  EXPECT_EQ(GetFocus(), window.btnSave);
  EXPECT_EQ(GetActiveWindow(), window.Handle());
}

TEST_F(ShownWindow, ShowsAFailureInAStopBoxCentredOnTheMonitorAndGoesOn) {
  // Error 5 is ERROR_ACCESS_DENIED. The path belongs to the directory Default, whose name in the
  // list is "Work", row 0.
  os.failures["C:\\Users\\alice\\AppData\\Local\\Vivaldi\\User Data\\Default\\Preferences"] = 5;
  TForm1& window = CreateAndShow();
  SetWindowPos(window.Handle(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  SendMessageW(window.cbb, CB_SETCURSEL, 0, 0);  // "Work"
  SetFocus(window.btnSave);
  BoxWatcher watcher(window.Handle());
  SendMessageW(window.btnSave, BM_CLICK, 0, 0);

  ASSERT_EQ(watcher.seen.size(), 2U);
  EXPECT_THAT(watcher.seen[0].texts, ElementsAre(L"Error occurred.File access denied"));
  EXPECT_FALSE(watcher.seen[0].hasIcon);
  const SeenBox& failure = watcher.seen[1];
  EXPECT_EQ(failure.caption, L"Orbelin");
  EXPECT_THAT(failure.texts,
              ElementsAre(L"Cannot open file \"C:\\Users\\alice\\AppData\\Local\\Vivaldi\\User "
                          L"Data\\Default\\Preferences\". Access is denied."));
  EXPECT_TRUE(failure.hasIcon);
  EXPECT_EQ(failure.buttons, 1);
  EXPECT_EQ(failure.owner, window.Handle());
  EXPECT_FALSE(failure.mainWindowEnabled);
  const RECT work = WorkAreaOf(MonitorFromWindow(window.Handle(), MONITOR_DEFAULTTOPRIMARY));
  for (const SeenBox& box : watcher.seen) EXPECT_TRUE(CentredIn(box.rect, work));

  // The program goes on, with the focus where it was.
  EXPECT_TRUE(IsWindowEnabled(window.Handle()));
  EXPECT_EQ(GetFocus(), window.btnSave);
  // The fake's working folder is C:\work\, so this is where an export would have landed; none must
  // be written after the failure.
  EXPECT_EQ(os.files.count("C:\\work\\myFeeds.opml"), 0U);
}

TEST_F(ShownWindow, RunsTheSaveChecksInOrder) {
  TForm1& window = CreateAndShow();
  BoxWatcher watcher(window.Handle());
  // The form starts with the default token, so the check of the token passes and the one of the
  // profile speaks.
  SendMessageW(window.btnSave, BM_CLICK, 0, 0);  // a token, but no profile
  // Row 3 is selected, but its name is empty, which ProfileText gives for no selection too; hence
  // the same message twice.
  SendMessageW(window.cbb, CB_SETCURSEL, 3, 0);  // the profile without a name
  SendMessageW(window.btnSave, BM_CLICK, 0, 0);
  ASSERT_EQ(watcher.seen.size(), 2U);
  EXPECT_THAT(watcher.seen[0].texts, ElementsAre(L"Select the profile of your Feeds."));
  EXPECT_THAT(watcher.seen[1].texts, ElementsAre(L"Select the profile of your Feeds."));
}

TEST_F(ShownWindow, LetsEscapeAndTheCloseBoxDismissAMessage) {
  TForm1& window = CreateAndShow();
  SetWindowTextW(window.txtToken, L"");
  for (const Dismiss how : {Dismiss::Escape, Dismiss::CloseBox}) {
    // Made anew in each pass and gone before the next, since two watchers cannot live at once.
    BoxWatcher watcher(window.Handle(), how);
    SendMessageW(window.btnSave, BM_CLICK, 0, 0);
    // Had the box ignored the key, the watcher would have looked at it again.
    EXPECT_EQ(watcher.seen.size(), 1U) << (how == Dismiss::Escape ? "Esc" : "close box");
  }
}

// Each box, closed each way a person closes it, with the keyboard focus in each control before it
// opened: afterwards the window is the active one again and the focus is back where it was.
// Under Wine this fails if the window stops handing the focus back (OnActivate, ShowModal) or the
// message box stops ending itself on Esc: Wine does neither by itself (both measured with Wine 8).
// What Wine cannot show is Windows' own part, which only a run of the test bundle on Windows
// proves: its task dialog ends on Esc by itself as well, and when a box closes it activates the
// owner and gives the focus to the window itself, which the window must then hand on.
TEST_F(ShownWindow, IsActiveAgainWithTheFocusWhereItWasAfterEveryBoxHoweverClosed) {
  TForm1& window = CreateAndShow();
  const struct {
    const char* name;
    HWND control;
  } focused[] = {{"txtToken", window.txtToken}, {"btnSave", window.btnSave}, {"cbb", window.cbb}};
  const struct {
    const char* name;
    Dismiss how;
  } ways[] = {{"OK", Dismiss::Ok}, {"Esc", Dismiss::Escape}, {"close box", Dismiss::CloseBox}};
  // Three controls, two boxes and three ways of closing give 18 cases.
  for (const auto& [control_name, control] : focused) {
    for (const bool failure : {false, true}) {
      for (const auto& [way, how] : ways) {
        SCOPED_TRACE(std::string(failure ? "failure box" : "message box") + ", focus in " +
                     control_name + ", closed by " + way);
        // The focus is checked before the box opens, as the comparison afterwards would mean
        // nothing had it never been there.
        SetFocus(control);
        ASSERT_EQ(GetFocus(), control);
        {
          // A new watcher for each case keeps its count of looks at one; shared by all 18 it would
          // end the later boxes by force. The block stops its timer before the focus is checked.
          BoxWatcher watcher(window.Handle(), how);
          if (failure) {
            window.ShowFailure("Stream write error.");
          } else {
            window.ShowMessage("Opml file is saved!");
          }
          // A box that ignored the way it was closed would have been looked at again.
          EXPECT_EQ(watcher.seen.size(), 1U);
        }
        EXPECT_EQ(GetActiveWindow(), window.Handle());
        EXPECT_EQ(GetFocus(), control);
      }
    }
  }
}

TEST_F(ShownWindow, CannotBeMaximised) {
  TForm1& window = CreateAndShow();
  const HWND main = window.Handle();
  SendMessageW(main, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_FALSE(IsZoomed(main));
  // A double click on the caption.
  SendMessageW(main, WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
  Pump();
  EXPECT_FALSE(IsZoomed(main));
}

TEST_F(ShownWindow, KeepsTheButtonDockedAndTheControlsInsideWhenResized) {
  TForm1& window = CreateAndShow();
  const HWND main = window.Handle();
  // The second size is smaller than the controls need, so the checks below hold only if the window
  // refuses to shrink that far.
  for (const SIZE size : {SIZE{900, 700}, SIZE{50, 50}}) {
    SetWindowPos(main, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
    RECT client{};
    // Read back rather than worked out from the size asked for, which includes the frame and may
    // have been raised to the minimum.
    GetClientRect(main, &client);
    const RECT button = ClientRectIn(window.btnSave, main);
    EXPECT_EQ(button.left, 0);
    EXPECT_EQ(button.right, client.right);
    EXPECT_EQ(button.bottom, client.bottom);
    for (const HWND control : {window.Label1, window.Label2, window.txtToken, window.cbb}) {
      const RECT place = ClientRectIn(control, main);
      EXPECT_LT(place.right, client.right);
      EXPECT_LE(place.bottom, button.top);
    }
  }
}

TEST_F(ShownWindow, ScalesEverythingWhenMovedToAMonitorWithAnotherDpi) {
  TForm1& window = CreateAndShow();
  const HWND main = window.Handle();
  ASSERT_EQ(DpiOf(main), 96U);
  RECT suggested{100, 50, 100 + 960, 50 + 700};
  // The low and high words are the new horizontal and vertical DPI, and the rectangle is where the
  // system proposes the window should go. Sending the message stands for a move to a 150 % monitor
  // without needing one.
  SendMessageW(main, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));

  RECT frame{};
  GetWindowRect(main, &frame);
  EXPECT_EQ(frame.left, 100);
  EXPECT_EQ(frame.top, 50);
  EXPECT_EQ(frame.right - frame.left, 960);
  // Designed sizes grow by 144 / 96 = 1.5, half a pixel rounding up: 20 becomes 30, and 21 becomes
  // 31.5 and so 32.
  const auto s = [](int designed) { return Scale(designed, 144); };
  EXPECT_EQ(reinterpret_cast<INT_PTR>(GetPropW(main, automation::kFontHeightProp)),
            s(kWindowFontHeight));
  EXPECT_EQ(reinterpret_cast<INT_PTR>(GetPropW(window.cbb, automation::kFontHeightProp)),
            s(kControlFontHeight));
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window.txtToken, WM_GETFONT, 0, 0)), sizeof font,
             &font);
  EXPECT_EQ(font.lfHeight, s(kControlFontHeight));

  const Box& tokenPlace = Design(Control::txtToken).place;
  const RECT token = ClientRectIn(window.txtToken, main);
  EXPECT_EQ(token.left, s(tokenPlace.x));
  EXPECT_EQ(token.right - token.left, s(tokenPlace.width));
  // Heights of boxes and labels, and widths of labels, may exceed the design where the text needs
  // more, so these are lower bounds while places are exact.
  EXPECT_GE(token.bottom - token.top, s(tokenPlace.height));
  const Box& labelPlace = Design(Control::Label1).place;
  const RECT label = ClientRectIn(window.Label1, main);
  EXPECT_EQ(label.left, s(labelPlace.x));
  EXPECT_EQ(label.top, s(labelPlace.y));
  EXPECT_GE(label.right - label.left, s(labelPlace.width));
  const RECT button = ClientRectIn(window.btnSave, main);
  RECT client{};
  GetClientRect(main, &client);
  EXPECT_EQ(button.bottom, client.bottom);
  EXPECT_EQ(button.bottom - button.top, s(Design(Control::btnSave).place.height));
}

// Looks at a control's font properties as the control is destroyed, after its parent.
HWND g_watched = nullptr;
// A hook procedure gets no pointer from the test, so what it sees is handed back through globals.
HANDLE g_heightAtDestroy = nullptr;
HANDLE g_faceAtDestroy = nullptr;

// Runs before the window procedure gets each message sent on this thread. A parent receives
// WM_DESTROY before its children, so what is read here is what the main window's own handling left
// on the control.
LRESULT CALLBACK WatchDestroy(int code, WPARAM wParam, LPARAM lParam) {
  const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && call->message == WM_DESTROY && call->hwnd == g_watched) {
    g_heightAtDestroy = GetPropW(call->hwnd, automation::kFontHeightProp);
    g_faceAtDestroy = GetPropW(call->hwnd, automation::kFontFaceAtomProp);
  }
  // Passed on in every case, as other hooks in the chain rely on it.
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(ShownWindow, RemovesItsFontPropertiesBeforeItsWindowsGo) {
  TForm1& window = CreateAndShow();
  const HWND main = window.Handle();
  g_watched = window.txtToken;
  // Starts at a value that is not null, so that the test fails if the hook never sees the control
  // go, instead of taking the untouched null for a removed property.
  g_heightAtDestroy = g_faceAtDestroy = reinterpret_cast<HANDLE>(1);
  // No module is needed for a hook on a thread of this process whose procedure is in the process
  // too.
  const HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, WatchDestroy, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  DestroyWindow(main);
  UnhookWindowsHookEx(hook);
  EXPECT_EQ(g_heightAtDestroy, nullptr);
  EXPECT_EQ(g_faceAtDestroy, nullptr);
  EXPECT_FALSE(IsWindow(main));
  // The form forgets the windows it no longer has.
  EXPECT_EQ(window.Handle(), nullptr);
  // A stale handle would be a risk, since Windows may give the same value to a later window. The
  // fixture still destroys the form after this, with its windows already gone.
  EXPECT_EQ(window.txtToken, nullptr);
}

}  // namespace
}  // namespace orbelin::win32
