// Drives the real Orbelin.exe from outside, the way a person at the desktop would: it starts the
// program, reads what the program shows through ordinary Win32 calls and messages, types, picks,
// clicks and closes boxes. Nothing here links to the program; the only contract is the window's
// class name and control ids (app/win32/Automation.h).
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orbelin::e2e {

using Clock = std::chrono::steady_clock;

// The program did not do, in time, what the driver waited for (or it died).
class DriverError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a box is, told from its controls: a message is a task dialog without an icon; a failure is
// a message box with an icon. Anything else is a box the program should never show.
enum class BoxKind { kMessage, kFailure, kOther };

const char* BoxKindName(BoxKind kind);

// The icons a message box may carry, told apart by their pixels.
enum class BoxIcon { kNone, kStop, kOther };

struct Control {
  HWND hwnd = nullptr;
  int id = 0;
  std::wstring className;
  std::wstring text;
  RECT rect{};  // in the client coordinates of the window that holds it
  LONG style = 0;
  bool visible = false;
  int fontHeight = 0;     // the published LOGFONT height; 0 when none is published
  std::wstring fontFace;  // the published face name; empty when none is published
};

struct Box {
  HWND hwnd = nullptr;
  BoxKind kind = BoxKind::kOther;
  BoxIcon icon = BoxIcon::kNone;
  bool taskDialog = false;
  std::wstring caption;
  std::wstring text;                  // the box's text controls, joined by line feeds
  std::vector<std::wstring> buttons;  // button captions without their "&" accelerator marks
  int defaultButtonId = 0;
  RECT rect{};                   // on the screen
  bool mainWindowShown = false;  // whether the main window was visible while this box was open
};

// How a person closes a box.
enum class CloseBy { kOkButton, kEscape, kCloseBox };

struct WindowShot {
  HWND hwnd = nullptr;
  std::wstring caption;
  LONG style = 0;
  LONG exStyle = 0;
  HWND owner = nullptr;
  RECT windowRect{};  // on the screen
  SIZE client{};
  int fontHeight = 0;
  std::wstring fontFace;
  std::vector<Control> controls;  // in creation (z) order

  [[nodiscard]] const Control* ById(int id) const;
};

// One run of the program. The destructor always ends it, so a hung program fails its test
// instead of hanging the whole suite.
class Program {
 public:
  // Starts exe in workDir. Every later wait shares one time budget, counted from here.
  Program(const std::wstring& exe, const std::wstring& workDir, std::chrono::milliseconds budget);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Waits until the program stands still: gives the box it shows, or nothing once the main
  // window is shown, enabled and no box is open.
  std::optional<Box> NextBox();

  // Closes a box as a person would and waits until it is gone.
  void CloseBox(const Box& box, CloseBy how = CloseBy::kOkButton);

  // Reads and closes every box until the program stands still with its main window shown.
  std::vector<Box> CloseAllBoxes();

  // The main window as it is now.
  [[nodiscard]] WindowShot ReadWindow() const;
  [[nodiscard]] HWND MainWindow() const;
  [[nodiscard]] HWND ControlById(int id) const;
  // Every visible top-level window of the program.
  [[nodiscard]] std::vector<HWND> VisibleWindows() const;

  [[nodiscard]] std::vector<std::wstring> ProfileItems() const;
  [[nodiscard]] int ProfileSelection() const;  // CB_ERR when nothing is selected
  [[nodiscard]] std::wstring ProfileText() const;
  [[nodiscard]] std::wstring TokenText() const;
  [[nodiscard]] unsigned TokenLimit() const;

  void TypeToken(const std::wstring& text);
  void PickProfile(int index);
  // Presses "Save the Feeds"; what follows is read with NextBox.
  void PressSave();

  // The control that has the program's keyboard focus, and its active window.
  [[nodiscard]] HWND Focus() const;
  [[nodiscard]] HWND ActiveWindow() const;
  // Clicks into a control, which gives it the focus.
  void ClickInto(HWND control);
  // Presses Tab and waits until the focus has moved (or the time is up: then it stays).
  HWND PressTab();

  // Asks the window to close, as its close box does, and waits for the program to end.
  DWORD CloseWindow();
  [[nodiscard]] bool Running() const;
  [[nodiscard]] DWORD ProcessId() const { return process_.dwProcessId; }

 private:
  // Whether the program had a window to send to, and so has answered.
  bool RoundTrip() const;
  LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) const;
  [[nodiscard]] std::wstring TextOf(HWND hwnd) const;
  void CheckAlive() const;
  [[nodiscard]] DWORD Remaining() const;
  [[nodiscard]] std::vector<HWND> Boxes(bool visibleOnly) const;
  [[nodiscard]] Box ReadBox(HWND box) const;
  void WaitUntil(const char* what, const std::function<bool()>& done) const;

  PROCESS_INFORMATION process_{};
  Clock::time_point deadline_;
};

// Text helpers shared by the suite and the demo.
std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& text);

// The system's own description of an error number, with trailing blanks and full stops removed,
// as the program words its open and create failures.
std::wstring SystemText(DWORD code);

// Writes the screen area of a window into a 24-bit BMP file.
void SaveScreenshot(const RECT& area, const std::wstring& bmpPath);

}  // namespace orbelin::e2e
