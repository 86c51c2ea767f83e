#include "e2e/Driver.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/win32/Automation.h"

namespace orbelin::e2e {
namespace {

namespace automation = orbelin::automation;

// How long one message to the program may take before the program counts as hung.
constexpr UINT kMessageTimeoutMs = 5000;
// How often a wait looks again; the wait itself is on the process, so an exit ends it at once.
constexpr DWORD kPollMs = 10;

template <class T>
LPARAM AsLParam(T* pointer) {
  return reinterpret_cast<LPARAM>(pointer);
}

std::wstring ClassOf(HWND hwnd) {
  std::array<wchar_t, 256> name{};
  const int length = GetClassNameW(hwnd, name.data(), static_cast<int>(name.size()));
  return std::wstring(name.data(), static_cast<std::size_t>(std::max(length, 0)));
}

// Sends a message to a window of the program, failing instead of waiting forever.
LRESULT SendWithin(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT timeoutMs) {
  DWORD_PTR result = 0;
  if (SendMessageTimeoutW(hwnd, message, wParam, lParam, SMTO_NORMAL, timeoutMs, &result) == 0) {
    throw DriverError("the program did not answer message " + std::to_string(message) + " within " +
                      std::to_string(timeoutMs) + " ms");
  }
  return static_cast<LRESULT>(result);
}

std::wstring TextWithin(HWND hwnd, UINT timeoutMs) {
  const auto length = static_cast<std::size_t>(SendWithin(hwnd, WM_GETTEXTLENGTH, 0, 0, timeoutMs));
  std::wstring text(length + 1, L'\0');
  const auto copied = static_cast<std::size_t>(
      SendWithin(hwnd, WM_GETTEXT, text.size(), AsLParam(text.data()), timeoutMs));
  text.resize(std::min(copied, length));
  return text;
}

std::wstring WithoutAccelerators(std::wstring text) {
  std::wstring out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'&' && i + 1 < text.size()) ++i;  // "&&" stands for one "&"
    out.push_back(text[i]);
  }
  return out;
}

std::vector<HWND> ChildrenOf(HWND parent) {
  std::vector<HWND> children;
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM list) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
        return TRUE;
      },
      AsLParam(&children));
  return children;
}

struct ProcessWindows {
  DWORD processId;
  std::vector<HWND> windows;
};

std::vector<HWND> TopLevelWindowsOf(DWORD processId) {
  ProcessWindows found{processId, {}};
  EnumWindows(
      [](HWND hwnd, LPARAM param) -> BOOL {
        auto* search = reinterpret_cast<ProcessWindows*>(param);
        DWORD owner = 0;
        GetWindowThreadProcessId(hwnd, &owner);
        if (owner == search->processId) search->windows.push_back(hwnd);
        return TRUE;
      },
      AsLParam(&found));
  return found.windows;
}

// The font a window publishes for others (a font handle means nothing outside its process).
void ReadPublishedFont(HWND hwnd, int& height, std::wstring& face) {
  const auto heightValue = reinterpret_cast<INT_PTR>(GetPropW(hwnd, automation::kFontHeightProp));
  height = static_cast<int>(heightValue);
  const auto atom = static_cast<ATOM>(
      reinterpret_cast<UINT_PTR>(GetPropW(hwnd, automation::kFontFaceAtomProp)) & 0xFFFF);
  face.clear();
  if (atom != 0) {
    std::array<wchar_t, LF_FACESIZE + 1> name{};
    const UINT length = GlobalGetAtomNameW(atom, name.data(), static_cast<int>(name.size()));
    face.assign(name.data(), length);
  }
}

RECT ClientRectOf(HWND control, HWND holder) {
  RECT rect{};
  GetWindowRect(control, &rect);
  MapWindowPoints(HWND_DESKTOP, holder, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// --- Telling icons apart by their pixels ---------------------------------------------------------

using Pixels = std::vector<COLORREF>;

// Draws into a fresh bitmap compatible with the screen and reads back its pixels.
template <class Draw>
Pixels DrawAndRead(int width, int height, Draw&& draw) {
  Pixels pixels;
  if (width <= 0 || height <= 0) return pixels;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  draw(memory, screen);
  pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels.push_back(GetPixel(memory, x, y));
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

Pixels CaptureScreen(const RECT& area) {
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  return DrawAndRead(width, height, [&](HDC memory, HDC screen) {
    BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
  });
}

Pixels RenderIcon(LPCWSTR which, int width, int height, COLORREF background) {
  return DrawAndRead(width, height, [&](HDC memory, HDC) {
    HBRUSH brush = CreateSolidBrush(background);
    const RECT all{0, 0, width, height};
    FillRect(memory, &all, brush);
    DeleteObject(brush);
    DrawIconEx(memory, 0, 0, LoadIconW(nullptr, which), width, height, 0, nullptr, DI_NORMAL);
  });
}

long Distance(const Pixels& a, const Pixels& b) {
  long sum = 0;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    sum += std::abs(GetRValue(a[i]) - GetRValue(b[i])) +
           std::abs(GetGValue(a[i]) - GetGValue(b[i])) +
           std::abs(GetBValue(a[i]) - GetBValue(b[i]));
  }
  return sum;
}

// Which of the system's standard icons the icon control shows: the closest by its pixels. Nothing
// while the control is not drawn yet (all one colour).
std::optional<BoxIcon> IconShownBy(HWND iconControl) {
  RECT area{};
  GetWindowRect(iconControl, &area);
  const Pixels shown = CaptureScreen(area);
  if (shown.empty()) return BoxIcon::kOther;
  if (std::all_of(shown.begin(), shown.end(), [&](COLORREF c) { return c == shown.front(); })) {
    return std::nullopt;
  }
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  const COLORREF background = shown.front();  // an icon's corner is transparent
  const std::array<LPCWSTR, 4> candidates{IDI_HAND, IDI_EXCLAMATION, IDI_ASTERISK, IDI_QUESTION};
  std::size_t best = 0;
  long bestDistance = -1;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const long distance = Distance(shown, RenderIcon(candidates[i], width, height, background));
    if (bestDistance < 0 || distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return best == 0 ? BoxIcon::kStop : BoxIcon::kOther;
}

}  // namespace

const char* BoxKindName(BoxKind kind) {
  switch (kind) {
    case BoxKind::kMessage:
      return "message";
    case BoxKind::kFailure:
      return "failure";
    case BoxKind::kOther:
      break;
  }
  return "other";
}

const Control* WindowShot::ById(int id) const {
  const auto found =
      std::find_if(controls.begin(), controls.end(), [id](const Control& c) { return c.id == id; });
  return found == controls.end() ? nullptr : &*found;
}

// --- Program -----------------------------------------------------------------------------------

Program::Program(const std::wstring& exe, const std::wstring& workDir,
                 std::chrono::milliseconds budget)
    : deadline_(Clock::now() + budget) {
  std::wstring commandLine = L"\"" + exe + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                     workDir.c_str(), &startup, &process_) == 0) {
    throw DriverError("cannot start " + Narrow(exe) + ": " + Narrow(SystemText(GetLastError())));
  }
}

Program::~Program() {
  if (process_.hProcess == nullptr) return;
  if (Running()) {
    TerminateProcess(process_.hProcess, 1);
    WaitForSingleObject(process_.hProcess, kMessageTimeoutMs);
  }
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

bool Program::Running() const { return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT; }

DWORD Program::Remaining() const {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
  return left > 0 ? static_cast<DWORD>(left) : 0;
}

LRESULT Program::Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) const {
  // Never past the scenario's time: a hung program fails its test in time.
  const UINT timeout = std::clamp<UINT>(static_cast<UINT>(Remaining()), 1, kMessageTimeoutMs);
  return SendWithin(hwnd, message, wParam, lParam, timeout);
}

std::wstring Program::TextOf(HWND hwnd) const {
  return TextWithin(hwnd, std::clamp<UINT>(static_cast<UINT>(Remaining()), 1, kMessageTimeoutMs));
}

void Program::CheckAlive() const {
  if (!Running()) {
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    throw DriverError("the program ended unexpectedly with exit code " + std::to_string(code));
  }
}

void Program::WaitUntil(const char* what, const std::function<bool()>& done) const {
  for (;;) {
    CheckAlive();
    if (done()) return;
    if (Remaining() == 0) throw DriverError(std::string("timed out waiting for ") + what);
    // Waiting on the process (not a bare sleep) notices its end at once.
    WaitForSingleObject(process_.hProcess, std::min(kPollMs, Remaining()));
  }
}

bool Program::RoundTrip() const {
  // A message sent to the program's window thread is handled only when that thread waits for
  // input: in its main loop or in a box's loop. Once it comes back, whatever was sent before it
  // (a click) has run up to the next box or to its end.
  std::vector<HWND> windows;
  EnumThreadWindows(
      process_.dwThreadId,
      [](HWND hwnd, LPARAM list) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
        return FALSE;
      },
      AsLParam(&windows));
  if (windows.empty()) return false;  // no window yet: nothing to synchronise with
  DWORD_PTR result = 0;
  if (SendMessageTimeoutW(windows.front(), WM_NULL, 0, 0, SMTO_NORMAL, Remaining(), &result) == 0) {
    CheckAlive();
    throw DriverError("the program stopped answering (hung in a handler?)");
  }
  return true;
}

std::vector<HWND> Program::Boxes(bool visibleOnly) const {
  std::vector<HWND> boxes;
  for (HWND hwnd : TopLevelWindowsOf(process_.dwProcessId)) {
    if (ClassOf(hwnd) == L"#32770" && (!visibleOnly || IsWindowVisible(hwnd)))
      boxes.push_back(hwnd);
  }
  return boxes;
}

HWND Program::MainWindow() const {
  for (HWND hwnd : TopLevelWindowsOf(process_.dwProcessId)) {
    if (ClassOf(hwnd) == automation::kMainWindowClass) return hwnd;
  }
  return nullptr;
}

std::vector<HWND> Program::VisibleWindows() const {
  std::vector<HWND> visible;
  for (HWND hwnd : TopLevelWindowsOf(process_.dwProcessId)) {
    if (IsWindowVisible(hwnd) != 0) visible.push_back(hwnd);
  }
  return visible;
}

HWND Program::ControlById(int id) const {
  HWND main = MainWindow();
  HWND control = main == nullptr ? nullptr : GetDlgItem(main, id);
  if (control == nullptr) throw DriverError("the window has no control " + std::to_string(id));
  return control;
}

std::optional<Box> Program::NextBox() {
  for (;;) {
    // Looked at only after a round trip, so the program is waiting for input: a window that was
    // just shown has also been given its focus, and a click has got as far as it goes.
    // Without an answer nothing is known: a window made just after the round trip looked for
    // one may belong to a program that will never answer (seen on a busy machine).
    if (RoundTrip()) {
      const std::vector<HWND> shown = Boxes(true);
      if (!shown.empty()) return ReadBox(shown.front());
      // A box still being made (or taken down) is not yet standing still.
      HWND main = MainWindow();
      if (Boxes(false).empty() && main != nullptr && IsWindowVisible(main) != 0 &&
          IsWindowEnabled(main) != 0) {
        return std::nullopt;
      }
    }
    CheckAlive();
    if (Remaining() == 0) throw DriverError("timed out waiting for a box or the main window");
    // Waiting on the process (not a bare sleep) notices its end at once.
    WaitForSingleObject(process_.hProcess, std::min(kPollMs, Remaining()));
  }
}

Box Program::ReadBox(HWND hwnd) const {
  Box box;
  box.hwnd = hwnd;
  box.caption = TextOf(hwnd);
  GetWindowRect(hwnd, &box.rect);
  HWND main = MainWindow();
  box.mainWindowShown = main != nullptr && IsWindowVisible(main) != 0;
  // Wine's task dialog keeps its state in this window property; a message box has none.
  box.taskDialog = GetPropW(hwnd, L"TaskDialogInfo") != nullptr;
  const auto defaultId = Send(hwnd, DM_GETDEFID, 0, 0);
  if (HIWORD(defaultId) == DC_HASDEFID) box.defaultButtonId = LOWORD(defaultId);

  HWND iconControl = nullptr;
  std::wstring text;
  for (HWND child : ChildrenOf(hwnd)) {
    if (IsWindowVisible(child) == 0) continue;
    const std::wstring cls = ClassOf(child);
    const auto style = static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE));
    if (cls == L"Button") {
      box.buttons.push_back(WithoutAccelerators(TextOf(child)));
    } else if (cls == L"Static") {
      // A message box keeps its icon control even without an icon; only one holding an icon
      // counts.
      if ((style & SS_TYPEMASK) == SS_ICON) {
        if (Send(child, STM_GETICON, 0, 0) != 0) iconControl = child;
        continue;
      }
      const std::wstring part = TextOf(child);
      if (part.empty()) continue;
      if (!text.empty()) text += L'\n';
      text += part;
    }
  }
  box.text = text;
  if (iconControl != nullptr) {
    WaitUntil("the box's icon to be drawn", [&] {
      const std::optional<BoxIcon> icon = IconShownBy(iconControl);
      if (icon) box.icon = *icon;
      return icon.has_value();
    });
  }
  if (box.taskDialog && iconControl == nullptr) {
    box.kind = BoxKind::kMessage;
  } else if (!box.taskDialog && iconControl != nullptr) {
    box.kind = BoxKind::kFailure;
  }
  return box;
}

void Program::CloseBox(const Box& box, CloseBy how) {
  switch (how) {
    case CloseBy::kOkButton: {
      HWND ok = GetDlgItem(box.hwnd, IDOK);
      if (ok == nullptr) throw DriverError("the box has no OK button");
      // Not waiting here: the click may go on to open the next box.
      SendNotifyMessageW(ok, BM_CLICK, 0, 0);
      break;
    }
    case CloseBy::kEscape: {
      GUITHREADINFO info{};
      info.cbSize = sizeof info;
      GetGUIThreadInfo(process_.dwThreadId, &info);
      HWND target = info.hwndFocus != nullptr ? info.hwndFocus : box.hwnd;
      const UINT scan = MapVirtualKeyW(VK_ESCAPE, MAPVK_VK_TO_VSC);
      PostMessageW(target, WM_KEYDOWN, VK_ESCAPE, static_cast<LPARAM>(1 | (scan << 16)));
      PostMessageW(target, WM_KEYUP, VK_ESCAPE, static_cast<LPARAM>(1 | (scan << 16) | (3U << 30)));
      break;
    }
    case CloseBy::kCloseBox:
      PostMessageW(box.hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
  }
  WaitUntil("the box to close", [&] { return IsWindow(box.hwnd) == 0; });
}

std::vector<Box> Program::CloseAllBoxes() {
  std::vector<Box> seen;
  while (std::optional<Box> box = NextBox()) {
    CloseBox(*box);
    seen.push_back(std::move(*box));
  }
  return seen;
}

WindowShot Program::ReadWindow() const {
  WindowShot shot;
  shot.hwnd = MainWindow();
  if (shot.hwnd == nullptr) throw DriverError("the program has no main window");
  shot.caption = TextOf(shot.hwnd);
  shot.style = GetWindowLongW(shot.hwnd, GWL_STYLE);
  shot.exStyle = GetWindowLongW(shot.hwnd, GWL_EXSTYLE);
  shot.owner = GetWindow(shot.hwnd, GW_OWNER);
  GetWindowRect(shot.hwnd, &shot.windowRect);
  RECT client{};
  GetClientRect(shot.hwnd, &client);
  shot.client = SIZE{client.right - client.left, client.bottom - client.top};
  ReadPublishedFont(shot.hwnd, shot.fontHeight, shot.fontFace);
  // Only the window's own controls, not the parts a drop-down list or an edit box are made of.
  for (HWND child = GetWindow(shot.hwnd, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    Control control;
    control.hwnd = child;
    control.id = GetDlgCtrlID(child);
    control.className = ClassOf(child);
    control.text = TextOf(child);
    control.rect = ClientRectOf(child, shot.hwnd);
    control.style = GetWindowLongW(child, GWL_STYLE);
    control.visible = IsWindowVisible(child) != 0;
    ReadPublishedFont(child, control.fontHeight, control.fontFace);
    shot.controls.push_back(std::move(control));
  }
  return shot;
}

std::vector<std::wstring> Program::ProfileItems() const {
  HWND list = ControlById(automation::kProfilesId);
  const auto count = Send(list, CB_GETCOUNT, 0, 0);
  if (count == CB_ERR) throw DriverError("the profile list does not answer CB_GETCOUNT");
  std::vector<std::wstring> items;
  for (WPARAM i = 0; i < static_cast<WPARAM>(count); ++i) {
    const auto length = Send(list, CB_GETLBTEXTLEN, i, 0);
    if (length == CB_ERR) throw DriverError("the profile list lost an item");
    std::wstring item(static_cast<std::size_t>(length) + 1, L'\0');
    const auto copied = Send(list, CB_GETLBTEXT, i, AsLParam(item.data()));
    item.resize(static_cast<std::size_t>(std::max<LRESULT>(copied, 0)));
    items.push_back(std::move(item));
  }
  return items;
}

int Program::ProfileSelection() const {
  return static_cast<int>(Send(ControlById(automation::kProfilesId), CB_GETCURSEL, 0, 0));
}

std::wstring Program::ProfileText() const { return TextOf(ControlById(automation::kProfilesId)); }

std::wstring Program::TokenText() const { return TextOf(ControlById(automation::kTokenId)); }

unsigned Program::TokenLimit() const {
  return static_cast<unsigned>(Send(ControlById(automation::kTokenId), EM_GETLIMITTEXT, 0, 0));
}

void Program::TypeToken(const std::wstring& text) {
  Send(ControlById(automation::kTokenId), WM_SETTEXT, 0, AsLParam(text.c_str()));
}

void Program::PickProfile(int index) {
  HWND list = ControlById(automation::kProfilesId);
  if (Send(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0) != index) {
    throw DriverError("the profile list has no item " + std::to_string(index));
  }
  // A pick by the user also tells the window; CB_SETCURSEL alone does not.
  Send(GetParent(list), WM_COMMAND, MAKEWPARAM(automation::kProfilesId, CBN_SELCHANGE),
       reinterpret_cast<LPARAM>(list));
}

void Program::PressSave() {
  // Sent without waiting: the click runs until its boxes are closed. RoundTrip in NextBox is
  // queued behind it, so it comes back only once the click has shown a box or ended.
  SendNotifyMessageW(ControlById(automation::kSaveId), BM_CLICK, 0, 0);
}

HWND Program::Focus() const {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (GetGUIThreadInfo(process_.dwThreadId, &info) == 0) return nullptr;
  return info.hwndFocus;
}

HWND Program::ActiveWindow() const {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (GetGUIThreadInfo(process_.dwThreadId, &info) == 0) return nullptr;
  return info.hwndActive;
}

void Program::ClickInto(HWND control) {
  const LPARAM where = MAKELPARAM(4, 4);
  SendNotifyMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, where);
  SendNotifyMessageW(control, WM_LBUTTONUP, 0, where);
  (void)RoundTrip();
  WaitUntil("the click to take the focus", [&] { return Focus() == control; });
}

HWND Program::PressTab() {
  HWND from = Focus();
  const UINT scan = MapVirtualKeyW(VK_TAB, MAPVK_VK_TO_VSC);
  PostMessageW(from, WM_KEYDOWN, VK_TAB, static_cast<LPARAM>(1 | (scan << 16)));
  PostMessageW(from, WM_KEYUP, VK_TAB, static_cast<LPARAM>(1 | (scan << 16) | (3U << 30)));
  // A posted key is handled after anything sent, so there is nothing to synchronise with but the
  // focus itself: wait a short while for it to move, and report where it is.
  const auto until = Clock::now() + std::chrono::milliseconds(2000);
  while (Focus() == from && Clock::now() < until && Remaining() > 0) {
    CheckAlive();
    WaitForSingleObject(process_.hProcess, kPollMs);
  }
  return Focus();
}

DWORD Program::CloseWindow() {
  HWND main = MainWindow();
  if (main == nullptr) throw DriverError("the program has no main window to close");
  PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
  if (WaitForSingleObject(process_.hProcess, Remaining()) != WAIT_OBJECT_0) {
    throw DriverError("the program did not end when its window was closed");
  }
  DWORD code = 0;
  GetExitCodeProcess(process_.hProcess, &code);
  return code;
}

// --- Helpers ------------------------------------------------------------------------------------

std::wstring Widen(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                         static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring text(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                      text.data(), length);
  return text;
}

std::string Narrow(const std::wstring& text) {
  if (text.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), length,
                      nullptr, nullptr);
  return utf8;
}

std::wstring SystemText(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
  std::wstring text(buffer == nullptr ? L"" : buffer, length);
  LocalFree(buffer);
  while (!text.empty() && (text.back() <= L' ' || text.back() == L'.')) text.pop_back();
  return text;
}

void SaveScreenshot(const RECT& area, const std::wstring& bmpPath) {
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom-up, as BMP files keep their rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
  GdiFlush();
  const auto stride = static_cast<std::size_t>((width * 3 + 3) & ~3);
  const std::size_t imageSize = stride * static_cast<std::size_t>(height);
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;  // "BM"
  file.bfOffBits = sizeof file + sizeof info.bmiHeader;
  file.bfSize = static_cast<DWORD>(file.bfOffBits + imageSize);
  info.bmiHeader.biSizeImage = static_cast<DWORD>(imageSize);
  std::ofstream out(std::filesystem::path(bmpPath), std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof file);
  out.write(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
  out.write(static_cast<const char*>(bits), static_cast<std::streamsize>(imageSize));
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  if (!out) throw DriverError("cannot write the screenshot " + Narrow(bmpPath));
}

}  // namespace orbelin::e2e
