// The driver as a program of its own:
//   orbelin_e2e_driver demo ORBELIN_EXE WORK_DIR SCREENSHOT_BMP
// for the run command on a machine without a screen: starts the program in WORK_DIR, closes any
// start-up box, picks the first profile, presses "Save the Feeds", reports every box, saves a
// picture of the window and closes it.
//   orbelin_e2e_driver time ORBELIN_EXE WORK_DIR ROUNDS PROFILE...
// starts the program once, prints the milliseconds from starting it to its window standing idle
// ("start-to-idle MS"), and, ROUNDS times, for each profile in turn, picks it, presses "Save the
// Feeds" and prints the milliseconds from the click to the saved box ("PROFILE MS"), then closes
// the box.
//   orbelin_e2e_driver export ORBELIN_EXE PREFERENCES WORK_DIR
// for handing a real export to other programs: makes a browser folder (the end-to-end tests' own)
// with one profile whose "Preferences" is the file given, exports it into WORK_DIR and succeeds
// only when the program shows no box but "Opml file is saved!".
//   orbelin_e2e_driver save ORBELIN_EXE PREFERENCES WORK_DIR
// the same export for a caller that judges the outcome itself (a save into a folder where it may
// fail): prints each box that pressing "Save the Feeds" brings, one a line, as
// "<kind> box[ with the stop icon]: <text>", and succeeds whenever the program could be driven
// through the save, whatever it showed.
//   orbelin_e2e_driver use ORBELIN_EXE WORK_DIR [PROFILE]
// as a person uses the program with whatever browser folder the user has: starts it in WORK_DIR,
// prints each box it shows at start-up, then each profile it lists as "item: NAME", one a line;
// with PROFILE, picks that profile, presses "Save the Feeds" and prints the boxes that follow.
// Succeeds whenever the program could be driven, whatever it showed.
//   orbelin_e2e_driver error-text CODE
// prints the system's description of a Windows error number as the program words it in its
// "Cannot create file" box, so that a caller outside Windows can know the exact text to expect.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "e2e/Driver.h"
#include "e2e/Fixture.h"

namespace {

using namespace orbelin::e2e;

void Print(const std::string& line) {
  const std::string text = line + "\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written,
            nullptr);
}

void Report(const std::vector<Box>& boxes) {
  for (const Box& box : boxes) {
    Print(std::string(BoxKindName(box.kind)) + " box: " + Narrow(box.text));
  }
}

// The window is painted by its own thread; a picture is taken once two in a row agree.
void WaitForStillPicture(const RECT& area) {
  const std::wstring probe = L"orbelin-probe.bmp";
  std::string previous;
  for (int attempt = 0; attempt < 50; ++attempt) {
    SaveScreenshot(area, probe);
    HANDLE file = CreateFileW(probe.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    std::string bytes(static_cast<std::size_t>(GetFileSize(file, nullptr)), '\0');
    DWORD read = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    if (bytes == previous) break;
    previous = std::move(bytes);
    WaitForSingleObject(GetCurrentProcess(), 100);
  }
  DeleteFileW(probe.c_str());
}

int Demo(const std::wstring& exe, const std::wstring& workDir, const std::wstring& screenshot) {
  Program program(exe, workDir, std::chrono::seconds(60));
  Report(program.CloseAllBoxes());
  const std::vector<std::wstring> items = program.ProfileItems();
  if (items.empty()) {
    Print("no profile is listed; nothing to export");
  } else {
    Print("picking profile \"" + Narrow(items.front()) + "\" and pressing \"Save the Feeds\"");
    program.PickProfile(0);
    program.PressSave();
    Report(program.CloseAllBoxes());
  }
  const WindowShot shot = program.ReadWindow();
  WaitForStillPicture(shot.windowRect);
  SaveScreenshot(shot.windowRect, screenshot);
  Print("window: " + std::to_string(shot.windowRect.left) + " " +
        std::to_string(shot.windowRect.top) + " " +
        std::to_string(shot.windowRect.right - shot.windowRect.left) + " " +
        std::to_string(shot.windowRect.bottom - shot.windowRect.top));
  program.CloseWindow();
  return 0;
}

// "LABEL MS", the milliseconds to one decimal.
void PrintMs(const std::string& label, Clock::duration took) {
  char ms[32];
  std::snprintf(ms, sizeof ms, "%.1f", std::chrono::duration<double, std::milli>(took).count());
  Print(label + " " + ms);
}

int Time(const std::wstring& exe, const std::wstring& workDir, int rounds,
         const std::vector<std::wstring>& profiles) {
  // Large files under a busy machine take their time; the budget only guards against a hang.
  const Clock::time_point started = Clock::now();
  Program program(exe, workDir, std::chrono::minutes(10));
  Report(program.CloseAllBoxes());
  PrintMs("start-to-idle", Clock::now() - started);
  const std::vector<std::wstring> items = program.ProfileItems();
  std::vector<int> indices;
  for (const std::wstring& profile : profiles) {
    const auto found = std::find(items.begin(), items.end(), profile);
    if (found == items.end()) throw DriverError("no profile \"" + Narrow(profile) + "\" is listed");
    indices.push_back(static_cast<int>(found - items.begin()));
  }
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t i = 0; i < profiles.size(); ++i) {
      program.PickProfile(indices[i]);
      const Clock::time_point start = Clock::now();
      program.PressSave();
      const std::optional<Box> box = program.NextBox();
      const Clock::duration took = Clock::now() - start;
      if (!box || box->text != L"Opml file is saved!") {
        throw DriverError("the save did not end with its box: " +
                          (box ? Narrow(box->text) : std::string("no box")));
      }
      program.CloseBox(*box);
      PrintMs(Narrow(profiles[i]), took);
    }
  }
  program.CloseWindow();
  return 0;
}

// Makes a browser folder with one profile whose "Preferences" is the file given, starts the
// program in workDir, picks the profile, presses "Save the Feeds" and gives the boxes that follow.
// Nothing when the save could not be tried; why is printed.
std::optional<std::vector<Box>> SaveProfile(const std::wstring& exe,
                                            const std::wstring& preferences,
                                            const std::wstring& workDir) {
  const std::optional<std::string> bytes = ReadBytes(preferences);
  if (!bytes) {
    Print("driver: cannot read " + Narrow(preferences));
    return std::nullopt;
  }
  if (!ResetBrowserFolder()) {
    Print("driver: a browser folder not made by the end-to-end tests is in the way");
    return std::nullopt;
  }
  MakeUserDataDir();
  WriteBytes(UserDataDir() / L"Local State",
             R"({"profile":{"info_cache":{"Default":{"name":"Hard cases"}}}})");
  WriteBytes(UserDataDir() / L"Default" / L"Preferences", *bytes);

  Program program(exe, workDir, std::chrono::seconds(60));
  std::vector<Box> boxes = program.CloseAllBoxes();
  if (!boxes.empty()) {
    Print("driver: the program showed boxes at start-up:");
    Report(boxes);
    return std::nullopt;
  }
  program.PickProfile(0);
  program.PressSave();
  boxes = program.CloseAllBoxes();
  program.CloseWindow();
  return boxes;
}

int Export(const std::wstring& exe, const std::wstring& preferences, const std::wstring& workDir) {
  const std::optional<std::vector<Box>> boxes = SaveProfile(exe, preferences, workDir);
  if (!boxes) return 1;
  Report(*boxes);
  const bool saved = boxes->size() == 1 && (*boxes)[0].kind == BoxKind::kMessage &&
                     (*boxes)[0].text == L"Opml file is saved!";
  return saved ? 0 : 1;
}

// Each box a line, "<kind> box[ with the stop icon]: <text>", for a caller that judges them.
void ReportWithIcons(const std::vector<Box>& boxes) {
  for (const Box& box : boxes) {
    std::string line = std::string(BoxKindName(box.kind)) + " box";
    if (box.icon == BoxIcon::kStop) line += " with the stop icon";
    if (box.icon == BoxIcon::kOther) line += " with another icon";
    Print(line + ": " + Narrow(box.text));
  }
}

int Save(const std::wstring& exe, const std::wstring& preferences, const std::wstring& workDir) {
  const std::optional<std::vector<Box>> boxes = SaveProfile(exe, preferences, workDir);
  if (!boxes) return 1;
  ReportWithIcons(*boxes);
  return 0;
}

int Use(const std::wstring& exe, const std::wstring& workDir,
        const std::optional<std::wstring>& profile) {
  Program program(exe, workDir, std::chrono::seconds(60));
  ReportWithIcons(program.CloseAllBoxes());
  const std::vector<std::wstring> items = program.ProfileItems();
  for (const std::wstring& item : items) Print("item: " + Narrow(item));
  if (profile) {
    const auto found = std::find(items.begin(), items.end(), *profile);
    if (found == items.end())
      throw DriverError("no profile \"" + Narrow(*profile) + "\" is listed");
    program.PickProfile(static_cast<int>(found - items.begin()));
    program.PressSave();
    ReportWithIcons(program.CloseAllBoxes());
  }
  program.CloseWindow();
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::vector<std::wstring> args(argv, argv + argc);
  const bool demo = args.size() == 5 && args[1] == L"demo";
  const bool time = args.size() >= 6 && args[1] == L"time";
  const bool exportOnly = args.size() == 5 && args[1] == L"export";
  const bool save = args.size() == 5 && args[1] == L"save";
  const bool errorText = args.size() == 3 && args[1] == L"error-text";
  const bool use = (args.size() == 4 || args.size() == 5) && args[1] == L"use";
  if (!demo && !time && !exportOnly && !save && !errorText && !use) {
    Print("usage: orbelin_e2e_driver demo ORBELIN_EXE WORK_DIR SCREENSHOT_BMP");
    Print("       orbelin_e2e_driver time ORBELIN_EXE WORK_DIR ROUNDS PROFILE...");
    Print("       orbelin_e2e_driver export ORBELIN_EXE PREFERENCES WORK_DIR");
    Print("       orbelin_e2e_driver save ORBELIN_EXE PREFERENCES WORK_DIR");
    Print("       orbelin_e2e_driver use ORBELIN_EXE WORK_DIR [PROFILE]");
    Print("       orbelin_e2e_driver error-text CODE");
    return 2;
  }
  try {
    if (time) {
      return Time(args[2], args[3], std::stoi(args[4]),
                  std::vector<std::wstring>(args.begin() + 5, args.end()));
    }
    if (exportOnly) return Export(args[2], args[3], args[4]);
    if (save) return Save(args[2], args[3], args[4]);
    if (use) {
      return Use(args[2], args[3],
                 args.size() == 5 ? std::optional<std::wstring>(args[4]) : std::nullopt);
    }
    if (errorText) {
      Print(Narrow(SystemText(static_cast<DWORD>(std::stoul(args[2])))));
      return 0;
    }
    return Demo(args[2], args[3], args[4]);
  } catch (const std::exception& e) {
    Print(std::string("driver: ") + e.what());
    return 1;
  }
}
