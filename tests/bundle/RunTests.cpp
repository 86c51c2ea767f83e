// The test bundle's runner: runs every test of tests.txt, the list the build wrote beside it, on a
// Windows machine with nothing installed, each test in a scratch folder of its own under the user's
// temporary folder, each within its time limit, and ends with one line "N passed, N failed,
// N skipped" (and a non-zero exit code when anything failed).
//
//   run-tests [--disposable] [--jobs N] [--list]
//
// By default nothing outside the scratch folder changes. A test that changes the machine or the
// signed-in user's own settings or folders is marked disposable in the list and runs only with
// --disposable (a throw-away virtual machine or a CI runner). Even then the runner refuses them
// where the browser folder they use already exists and is not one these tests made, and it puts
// back the user's shell-folder settings after each of them and removes what they made at the end,
// whatever happened. A test that needs the Linux build machine is listed with its reason, never
// run.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Error.h"
#include "os/ErrorText.h"
#include "os/win32/Handle.h"
#include "os/win32/Wide.h"
#include "os/win32/Win32Os.h"

namespace orbelin {
namespace {

namespace fs = std::filesystem;

// The user's shell-folder settings: where the system keeps their local application data and the
// rest. A disposable test moves one of them; the runner puts all of them back after it.
constexpr wchar_t kShellFolders[] =
    LR"(Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders)";
// The end-to-end tests make this folder the signed-in user's browser folder, and leave this file in
// it, so that a browser's own folder is never mistaken for theirs.
constexpr wchar_t kBrowserFolderMarker[] = L".orbelin-e2e";
// The lock every disposable test holds besides its own: they change the same settings and folder,
// so they never run beside each other, and each finds what the runner put back.
constexpr wchar_t kMachineLock[] = L"the machine";
// How much of a failed test's output is shown.
constexpr std::size_t kShownOutput = 64 * 1024;

enum class Mode { kRun, kDisposable, kLinux };

struct Test {
  std::wstring name;
  Mode mode = Mode::kRun;
  double timeout = 0;
  std::optional<DWORD> skipCode;
  std::wstring skipOutput;  // a pattern: output that matches it means the test skipped itself
  std::vector<std::wstring> locks;
  std::wstring why;
  std::vector<std::wstring> environment;  // NAME=VALUE, "{bundle}" standing for the bundle folder
  std::wstring program;                   // relative to the bundle folder, or absolute
  std::vector<std::wstring> arguments;
};

enum class Outcome { kPassed, kFailed, kSkipped };

struct Result {
  Outcome outcome = Outcome::kPassed;
  std::wstring detail;  // why it failed or skipped
  double seconds = 0;
};

// --- Text ----------------------------------------------------------------------------------------

// UTF-8 and UTF-16 as the program converts them.
using win32::FromWide;
using win32::ToWide;

// Everything goes out as UTF-8, whatever the console's code page, so that a log file reads the same
// from a console, a pipe or a CI job.
void Say(const std::wstring& line) {
  const std::string bytes = FromWide(line) + "\n";
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

// The system's description of an error, as the program words it.
std::wstring SystemText(DWORD code) {
  return ToWide(TrimSystemText(Win32Os().SystemErrorText(code)));
}

std::wstring Seconds(double seconds) {
  wchar_t text[32];
  std::swprintf(text, 32, L"%.2f s", seconds);
  return text;
}

void Replace(std::wstring& text, std::wstring_view what, std::wstring_view with) {
  for (std::size_t at = 0; (at = text.find(what, at)) != std::wstring::npos; at += with.size()) {
    text.replace(at, what.size(), with);
  }
}

// --- The list ------------------------------------------------------------------------------------

// One test a line, its fields separated by tabs, each field "key=value"; key "env" and "arg" may
// come more than once, in order. A line starting with "#" is a comment.
std::vector<Test> ReadList(const fs::path& file, std::wstring& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = L"cannot read " + file.wstring();
    return {};
  }
  std::vector<Test> tests;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.front() == '#') continue;
    Test test;
    bool good = true;
    std::size_t start = 0;
    while (good && start <= line.size()) {
      std::size_t end = line.find('\t', start);
      if (end == std::string::npos) end = line.size();
      const std::wstring field = ToWide(std::string_view(line).substr(start, end - start));
      start = end + 1;
      const std::size_t equals = field.find(L'=');
      if (equals == std::wstring::npos) {
        good = false;
        break;
      }
      const std::wstring key = field.substr(0, equals);
      const std::wstring value = field.substr(equals + 1);
      if (key == L"name") {
        test.name = value;
      } else if (key == L"mode") {
        if (value == L"run") {
          test.mode = Mode::kRun;
        } else if (value == L"disposable") {
          test.mode = Mode::kDisposable;
        } else if (value == L"linux") {
          test.mode = Mode::kLinux;
        } else {
          good = false;
        }
      } else if (key == L"timeout") {
        test.timeout = std::wcstod(value.c_str(), nullptr);
      } else if (key == L"skip-code") {
        test.skipCode = static_cast<DWORD>(std::wcstoul(value.c_str(), nullptr, 10));
      } else if (key == L"skip-output") {
        test.skipOutput = value;
      } else if (key == L"lock") {
        test.locks.push_back(value);
      } else if (key == L"why") {
        test.why = value;
      } else if (key == L"env") {
        test.environment.push_back(value);
      } else if (key == L"program") {
        test.program = value;
      } else if (key == L"arg") {
        test.arguments.push_back(value);
      } else {
        good = false;
      }
    }
    if (!good || test.name.empty() || (test.mode != Mode::kLinux && test.program.empty()) ||
        (test.mode != Mode::kLinux && test.timeout <= 0)) {
      error = file.wstring() + L", line " + std::to_wstring(number) + L": not a test";
      return {};
    }
    if (test.mode == Mode::kDisposable) test.locks.emplace_back(kMachineLock);
    tests.push_back(std::move(test));
  }
  return tests;
}

// --- Processes -----------------------------------------------------------------------------------

// One argument as the C run-time's command-line parser reads it back.
void AppendArgument(std::wstring& line, const std::wstring& argument) {
  if (!line.empty()) line += L' ';
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only before a quote, where each must be doubled.
    line.append(c == L'"' ? (backslashes * 2) + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

// The runner's own environment with the given variables set over it, as CreateProcessW takes it.
std::wstring EnvironmentBlock(const std::vector<std::wstring>& overrides) {
  // Names compare without regard to case, as Windows compares them.
  const auto less = [](const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_LESS_THAN;
  };
  std::map<std::wstring, std::wstring, decltype(less)> variables(less);
  const auto add = [&variables](const std::wstring& entry) {
    // A name may begin with "=" (the system's per-drive folders), so the separator is looked for
    // after it.
    const std::size_t equals = entry.find(L'=', 1);
    if (equals == std::wstring::npos) return;
    variables[entry.substr(0, equals)] = entry.substr(equals + 1);
  };
  wchar_t* own = GetEnvironmentStringsW();
  for (const wchar_t* entry = own; entry != nullptr && *entry != L'\0';
       entry += std::wcslen(entry) + 1) {
    add(entry);
  }
  FreeEnvironmentStringsW(own);
  for (const std::wstring& entry : overrides) add(entry);
  std::wstring block;
  for (const auto& [name, value] : variables) {
    block += name;
    block += L'=';
    block += value;
    block += L'\0';
  }
  block += L'\0';
  return block;
}

// What CreateJobObjectW and CreateProcessW give: null on failure, given back through CloseHandle.
struct KernelHandleTraits : win32::HandleTraits<HANDLE> {
  static bool Close(HANDLE handle) noexcept { return CloseHandle(handle) != FALSE; }
};
using KernelHandle = win32::UniqueHandle<KernelHandleTraits>;

// A test program running in a job of its own, so that it and every program it starts end together.
struct Running {
  std::size_t index = 0;
  KernelHandle job;
  KernelHandle process;
  ULONGLONG started = 0;
  ULONGLONG deadline = 0;
  fs::path output;
  bool timedOut = false;
  bool retried = false;
};

bool UnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// --- What disposable tests change, put back ------------------------------------------------------

struct RegistryValue {
  DWORD type = 0;
  std::vector<BYTE> data;
  bool operator==(const RegistryValue&) const = default;
};
using RegistryValues = std::map<std::wstring, RegistryValue>;

std::optional<RegistryValues> ReadShellFolders() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kShellFolders, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return RegistryValues{};
  }
  RegistryValues values;
  bool complete = true;
  for (DWORD index = 0;; ++index) {
    std::wstring name(16384, L'\0');
    DWORD nameLength = static_cast<DWORD>(name.size());
    DWORD type = 0;
    DWORD size = 0;
    LSTATUS status =
        RegEnumValueW(key, index, name.data(), &nameLength, nullptr, &type, nullptr, &size);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS) {
      complete = false;
      break;
    }
    name.resize(nameLength);
    RegistryValue value{type, std::vector<BYTE>(size)};
    status = RegQueryValueExW(key, name.c_str(), nullptr, &value.type, value.data.data(), &size);
    if (status != ERROR_SUCCESS) {
      complete = false;
      break;
    }
    value.data.resize(size);
    values[name] = std::move(value);
  }
  RegCloseKey(key);
  if (!complete) return std::nullopt;
  return values;
}

// Sets the settings back to what they were; says what it had to put back.
std::vector<std::wstring> PutBackShellFolders(const RegistryValues& saved) {
  std::vector<std::wstring> changed;
  const std::optional<RegistryValues> now = ReadShellFolders();
  if (now && *now == saved) return changed;
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kShellFolders, 0, nullptr, 0,
                      KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    changed.emplace_back(L"(the key could not be opened to put it back)");
    return changed;
  }
  if (now) {
    for (const auto& [name, value] : *now) {
      if (saved.count(name) == 0) {
        RegDeleteValueW(key, name.c_str());
        changed.push_back(name);
      }
    }
  }
  for (const auto& [name, value] : saved) {
    const bool same = now && now->count(name) != 0 && now->at(name) == value;
    if (same) continue;
    RegSetValueExW(key, name.c_str(), 0, value.type, value.data.data(),
                   static_cast<DWORD>(value.data.size()));
    changed.push_back(name);
  }
  RegCloseKey(key);
  return changed;
}

// --- The run -------------------------------------------------------------------------------------

struct Options {
  bool disposable = false;
  bool list = false;
  unsigned jobs = 0;
};

class Runner {
 public:
  Runner(fs::path bundle, std::vector<Test> tests, Options options)
      : bundle_(std::move(bundle)), tests_(std::move(tests)), options_(options) {}

  int Run();
  int List() const;

  // Ends the running tests and puts back what they changed: Ctrl+C, or the console closing.
  void Interrupt() { interrupted_ = true; }

 private:
  [[nodiscard]] std::optional<std::wstring> WhyNotRun(const Test& test) const;
  bool MakeScratch();
  bool Start(std::size_t index, bool retry, std::vector<Running>& running);
  // run has left running; a test Wine ended at once is started again into it.
  void Finish(Running run, std::vector<Running>& running);
  void Report(std::size_t index, const Result& result, const fs::path& output);
  void BeforeDisposable();
  void AfterDisposable(const Test& test);
  void CleanUpMachine();
  [[nodiscard]] bool LocksFree(const Test& test) const;

  fs::path bundle_;
  std::vector<Test> tests_;
  Options options_;
  std::atomic<bool> interrupted_ = false;
  fs::path scratch_;
  bool underWine_ = UnderWine();
  std::vector<std::optional<Result>> results_;
  std::multiset<std::wstring> heldLocks_;
  std::size_t reported_ = 0;
  std::vector<std::wstring> retries_;
  // What disposable tests may change, as it was before the first of them.
  bool machineSaved_ = false;
  std::optional<RegistryValues> shellFolders_;
  fs::path browserFolder_;
  std::optional<std::wstring> machineRefused_;
};

std::optional<std::wstring> Runner::WhyNotRun(const Test& test) const {
  switch (test.mode) {
    case Mode::kRun:
      return std::nullopt;
    case Mode::kLinux:
      return L"not on Windows: " + test.why;
    case Mode::kDisposable:
      if (options_.disposable) return std::nullopt;
      return L"needs a throw-away machine (--disposable): " + test.why;
  }
  return std::nullopt;
}

int Runner::List() const {
  std::size_t run = 0;
  for (const Test& test : tests_) {
    const std::optional<std::wstring> why = WhyNotRun(test);
    Say((why ? L"would skip  " + test.name + L": " + *why : L"would run   " + test.name));
    if (!why) ++run;
  }
  Say(std::to_wstring(run) + L" would run, " + std::to_wstring(tests_.size() - run) +
      L" would be skipped");
  return 0;
}

bool Runner::MakeScratch() {
  std::wstring temp(MAX_PATH + 1, L'\0');
  temp.resize(GetTempPathW(static_cast<DWORD>(temp.size()), temp.data()));
  if (temp.empty()) return false;
  SYSTEMTIME now{};
  GetLocalTime(&now);
  wchar_t stamp[64];
  std::swprintf(stamp, 64, L"Orbelin-tests-%04u%02u%02u-%02u%02u%02u", now.wYear, now.wMonth,
                now.wDay, now.wHour, now.wMinute, now.wSecond);
  for (int attempt = 1; attempt < 100; ++attempt) {
    fs::path folder = fs::path(temp) / stamp;
    if (attempt > 1) folder += L"-" + std::to_wstring(attempt);
    if (CreateDirectoryW(folder.c_str(), nullptr)) {
      scratch_ = folder;
      return true;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  return false;
}

bool Runner::LocksFree(const Test& test) const {
  return std::none_of(test.locks.begin(), test.locks.end(),
                      [this](const std::wstring& lock) { return heldLocks_.count(lock) != 0; });
}

void Runner::BeforeDisposable() {
  if (machineSaved_) return;
  machineSaved_ = true;
  shellFolders_ = ReadShellFolders();
  if (!shellFolders_) {
    machineRefused_ =
        L"the user's shell-folder settings cannot be read, so they could not be put "
        L"back";
    return;
  }
  std::wstring user;
  try {
    user = ToWide(Win32Os().GetCurrentUserName());
  } catch (const Error& error) {
    machineRefused_ = ToWide(error.what());
    return;
  }
  browserFolder_ = fs::path(L"C:\\Users\\" + user + L"\\AppData\\Local\\Vivaldi");
  std::error_code error;
  if (fs::exists(browserFolder_, error) &&
      !fs::exists(browserFolder_ / kBrowserFolderMarker, error)) {
    machineRefused_ = browserFolder_.wstring() +
                      L" exists and was not made by these tests: on a person's own machine it is "
                      L"their browser's. Nothing was changed; use a machine without it";
  }
}

void Runner::AfterDisposable(const Test& test) {
  if (!shellFolders_) return;
  for (const std::wstring& name : PutBackShellFolders(*shellFolders_)) {
    Say(L"           put back the user's shell-folder setting \"" + name + L"\" after " +
        test.name);
  }
}

void Runner::CleanUpMachine() {
  if (!machineSaved_ || machineRefused_) return;
  if (shellFolders_) PutBackShellFolders(*shellFolders_);
  std::error_code error;
  if (!browserFolder_.empty() && fs::exists(browserFolder_ / kBrowserFolderMarker, error)) {
    fs::remove_all(browserFolder_, error);
    if (error) {
      Say(L"run-tests: could not remove " + browserFolder_.wstring() + L": " +
          ToWide(error.message()));
    }
  }
}

bool Runner::Start(std::size_t index, bool retry, std::vector<Running>& running) {
  const Test& test = tests_[index];
  const fs::path folder = scratch_ / std::to_wstring(index + 1);
  std::error_code error;
  fs::create_directories(folder / L"work", error);
  fs::create_directories(folder / L"temp", error);
  Running run;
  run.index = index;
  run.retried = retry;
  run.output = folder / L"output.txt";

  std::vector<std::wstring> environment;
  environment.push_back(L"TEMP=" + (folder / L"temp").wstring());
  environment.push_back(L"TMP=" + (folder / L"temp").wstring());
  for (std::wstring entry : test.environment) {
    Replace(entry, L"{bundle}", bundle_.wstring());
    environment.push_back(entry);
  }
  const std::wstring block = EnvironmentBlock(environment);

  fs::path program = fs::path(test.program);
  if (program.is_relative()) program = bundle_ / program;
  std::wstring line;
  AppendArgument(line, program.wstring());
  for (const std::wstring& argument : test.arguments) AppendArgument(line, argument);

  const auto fail = [&](const std::wstring& why) {
    Report(index, Result{Outcome::kFailed, why, 0}, fs::path());
    return false;
  };

  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  // Inheritable only for as long as this one program is started, so that no other test program
  // holds another's output open.
  const win32::FileHandle output(CreateFileW(run.output.c_str(), GENERIC_WRITE,
                                             FILE_SHARE_READ | FILE_SHARE_DELETE, &inherit,
                                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  const win32::FileHandle input(CreateFileW(L"NUL", GENERIC_READ,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                            OPEN_EXISTING, 0, nullptr));
  if (!output || !input) {
    return fail(L"cannot make its output file: " + SystemText(GetLastError()));
  }
  run.job.Reset(CreateJobObjectW(nullptr, nullptr));
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags =
      JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
  if (!run.job || !SetInformationJobObject(run.job.Get(), JobObjectExtendedLimitInformation,
                                           &limits, sizeof limits)) {
    return fail(L"cannot make a job for it: " + SystemText(GetLastError()));
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input.Get();
  startup.hStdOutput = output.Get();
  startup.hStdError = output.Get();
  PROCESS_INFORMATION process{};
  const std::wstring work = (folder / L"work").wstring();
  std::wstring mutableBlock = block;
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                      CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW,
                      mutableBlock.data(), work.c_str(), &startup, &process)) {
    return fail(L"cannot start " + program.wstring() + L": " + SystemText(GetLastError()));
  }
  const KernelHandle thread(process.hThread);
  run.process.Reset(process.hProcess);
  if (!AssignProcessToJobObject(run.job.Get(), process.hProcess)) {
    TerminateProcess(process.hProcess, 1);
    return fail(L"cannot put it in a job: " + SystemText(GetLastError()));
  }
  ResumeThread(process.hThread);
  run.started = GetTickCount64();
  run.deadline = run.started + static_cast<ULONGLONG>(test.timeout * 1000);
  for (const std::wstring& lock : test.locks) heldLocks_.insert(lock);
  running.push_back(std::move(run));
  return true;
}

void Runner::Report(std::size_t index, const Result& result, const fs::path& output) {
  results_[index] = result;
  ++reported_;
  const Test& test = tests_[index];
  wchar_t count[32];
  const std::wstring total = std::to_wstring(tests_.size());
  std::swprintf(count, 32, L"[%*zu/%ls] ", static_cast<int>(total.size()), reported_,
                total.c_str());
  switch (result.outcome) {
    case Outcome::kPassed:
      Say(count + std::wstring(L"passed   ") + test.name + L" (" + Seconds(result.seconds) + L")");
      break;
    case Outcome::kSkipped:
    case Outcome::kFailed: {
      const bool failed = result.outcome == Outcome::kFailed;
      Say(count + std::wstring(failed ? L"FAILED   " : L"skipped  ") + test.name + L": " +
          result.detail);
      if (output.empty()) break;
      std::ifstream in(output, std::ios::binary);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (text.empty()) break;
      if (text.size() > kShownOutput) {
        text = "[... the first " + std::to_string(text.size() - kShownOutput) + " bytes ...]\n" +
               text.substr(text.size() - kShownOutput);
      }
      std::fwrite(text.data(), 1, text.size(), stdout);
      if (!text.empty() && text.back() != '\n') std::fputc('\n', stdout);
      Say(std::wstring(100, L'-'));
      break;
    }
  }
}

void Runner::Finish(Running run, std::vector<Running>& running) {
  const Test& test = tests_[run.index];
  DWORD code = 1;
  GetExitCodeProcess(run.process.Get(), &code);
  // Whatever it started goes with it.
  TerminateJobObject(run.job.Get(), 1);
  Result result;
  result.seconds = static_cast<double>(GetTickCount64() - run.started) / 1000.0;
  std::error_code error;
  const auto size = fs::file_size(run.output, error);
  const bool wrote = !error && size > 0;
  for (const std::wstring& lock : test.locks) heldLocks_.erase(heldLocks_.find(lock));

  bool skippedItself = false;
  if (!test.skipOutput.empty() && wrote) {
    std::ifstream in(run.output, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    skippedItself = std::regex_search(text, std::regex(FromWide(test.skipOutput)));
  }
  if (run.timedOut) {
    result = {Outcome::kFailed, L"timed out after " + Seconds(test.timeout), result.seconds};
  } else if (skippedItself || (test.skipCode && code == *test.skipCode)) {
    result = {Outcome::kSkipped, wrote ? L"it skipped itself, saying why:" : L"it skipped itself",
              result.seconds};
  } else if (code != 0) {
    result = {Outcome::kFailed,
              L"exit code " + std::to_wstring(code) + L" after " + Seconds(result.seconds),
              result.seconds};
  }
  if (test.mode == Mode::kDisposable) AfterDisposable(test);

  // Wine has, rarely, ended a program before it ran a line of its own; such a run says nothing of
  // the test, so it is started once more, and said so. Windows is never given a second chance.
  if (result.outcome == Outcome::kFailed && !run.timedOut && !wrote && underWine_ && !run.retried &&
      !interrupted_) {
    retries_.push_back(test.name + L": exit code " + std::to_wstring(code) +
                       L" before it wrote anything; started once more");
    Say(L"           " + retries_.back());
    Start(run.index, true, running);
    return;
  }
  Report(run.index, result, result.outcome == Outcome::kPassed ? fs::path() : run.output);
}

int Runner::Run() {
  if (!MakeScratch()) {
    Say(L"run-tests: cannot make a scratch folder in the temporary folder: " +
        SystemText(GetLastError()));
    return 2;
  }
  results_.assign(tests_.size(), std::nullopt);
  unsigned jobs = options_.jobs;
  if (jobs == 0) {
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    jobs = std::max<DWORD>(system.dwNumberOfProcessors, 1);
  }
  // The runner waits on all its tests at once, which the system allows for so many handles.
  jobs = std::min<unsigned>(jobs, MAXIMUM_WAIT_OBJECTS);
  Say(L"run-tests: " + std::to_wstring(tests_.size()) + L" tests, up to " + std::to_wstring(jobs) +
      L" at a time" + (underWine_ ? L", under Wine" : L"") +
      (options_.disposable ? L", on a throw-away machine" : L"") + L"; scratch folder " +
      scratch_.wstring());

  std::vector<std::size_t> pending;
  for (std::size_t index = 0; index < tests_.size(); ++index) {
    if (const std::optional<std::wstring> why = WhyNotRun(tests_[index])) {
      Report(index, Result{Outcome::kSkipped, *why, 0}, fs::path());
    } else {
      pending.push_back(index);
    }
  }

  std::vector<Running> running;
  while ((!pending.empty() || !running.empty()) && !interrupted_) {
    // Start what may start, in the list's order.
    for (auto it = pending.begin(); it != pending.end() && running.size() < jobs;) {
      const Test& test = tests_[*it];
      if (!LocksFree(test)) {
        ++it;
        continue;
      }
      const std::size_t index = *it;
      it = pending.erase(it);
      if (test.mode == Mode::kDisposable) {
        BeforeDisposable();
        if (machineRefused_) {
          Report(index, Result{Outcome::kFailed, L"refused: " + *machineRefused_, 0}, fs::path());
          continue;
        }
      }
      Start(index, false, running);
    }
    if (running.empty()) continue;

    std::vector<HANDLE> handles;
    ULONGLONG nearest = running.front().deadline;
    for (const Running& run : running) {
      handles.push_back(run.process.Get());
      nearest = std::min(nearest, run.deadline);
    }
    const ULONGLONG now = GetTickCount64();
    // Woken at least every half second, so that an interruption is seen soon.
    const DWORD wait =
        static_cast<DWORD>(std::min<ULONGLONG>(nearest > now ? nearest - now : 0, 500));
    const DWORD woken =
        WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, wait);
    if (woken < WAIT_OBJECT_0 + handles.size()) {
      const auto ended = running.begin() + (woken - WAIT_OBJECT_0);
      Running run = std::move(*ended);
      running.erase(ended);
      Finish(std::move(run), running);
      continue;
    }
    const ULONGLONG later = GetTickCount64();
    for (Running& run : running) {
      if (run.deadline <= later && !run.timedOut) {
        run.timedOut = true;
        TerminateJobObject(run.job.Get(), 1);
      }
    }
  }

  if (interrupted_) {
    for (Running& run : running) TerminateJobObject(run.job.Get(), 1);
    for (Running& run : running) WaitForSingleObject(run.process.Get(), 5000);
    CleanUpMachine();
    Say(L"run-tests: interrupted; what the tests changed was put back. Scratch folder: " +
        scratch_.wstring());
    return 130;
  }
  CleanUpMachine();

  std::size_t passed = 0;
  std::size_t failed = 0;
  std::size_t skipped = 0;
  // The skipped tests, by reason, so that a person sees what a throw-away machine would add.
  std::map<std::wstring, std::vector<std::wstring>> skips;
  for (std::size_t index = 0; index < tests_.size(); ++index) {
    const Result& result = *results_[index];
    switch (result.outcome) {
      case Outcome::kPassed:
        ++passed;
        break;
      case Outcome::kFailed:
        ++failed;
        break;
      case Outcome::kSkipped:
        ++skipped;
        if (WhyNotRun(tests_[index])) skips[result.detail].push_back(tests_[index].name);
        break;
    }
  }
  for (const auto& [why, names] : skips) {
    Say(L"");
    Say(L"skipped, " + std::to_wstring(names.size()) + L" test(s), " + why + L":");
    for (const std::wstring& name : names) Say(L"  " + name);
  }
  if (!retries_.empty()) {
    Say(L"");
    Say(L"Wine ended " + std::to_wstring(retries_.size()) +
        L" test program(s) before they wrote anything; each was started once more:");
    for (const std::wstring& retry : retries_) Say(L"  " + retry);
  }
  Say(L"");
  if (failed == 0) {
    std::error_code error;
    fs::remove_all(scratch_, error);
  } else {
    Say(L"run-tests: the failed tests' output is kept in " + scratch_.wstring());
  }
  Say(std::to_wstring(passed) + L" passed, " + std::to_wstring(failed) + L" failed, " +
      std::to_wstring(skipped) + L" skipped");
  return failed == 0 ? 0 : 1;
}

Runner* current = nullptr;
HANDLE finished = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD /*event*/) {
  if (current == nullptr) return FALSE;
  current->Interrupt();
  // The runner ends its tests and puts back what they changed before the process may end.
  WaitForSingleObject(finished, 30000);
  return TRUE;
}

void Usage() {
  Say(L"usage: run-tests [--disposable] [--jobs N] [--list]\n"
      L"  --disposable  this machine is a throw-away one: also run the tests that change the\n"
      L"                user's settings and folders (they put back what they change)\n"
      L"  --jobs N      run up to N tests at a time (default: one for each processor)\n"
      L"  --list        say which tests would run and which would be skipped, and why");
}

int Main(int argc, wchar_t** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::wstring argument = argv[i];
    if (argument == L"--disposable") {
      options.disposable = true;
    } else if (argument == L"--list") {
      options.list = true;
    } else if (argument == L"--jobs" && i + 1 < argc) {
      options.jobs = static_cast<unsigned>(std::wcstoul(argv[++i], nullptr, 10));
    } else {
      Usage();
      return 2;
    }
  }
  std::wstring self(32768, L'\0');
  self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
  const fs::path bundle = fs::path(self).parent_path();
  std::wstring error;
  std::vector<Test> tests = ReadList(bundle / L"tests.txt", error);
  if (!error.empty()) {
    Say(L"run-tests: " + error);
    return 2;
  }
  // A test program that crashes ends, rather than waiting for someone to close the system's box.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  if (GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_CHAR) SetConsoleOutputCP(CP_UTF8);
  Runner runner(bundle, std::move(tests), options);
  if (options.list) return runner.List();
  finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  current = &runner;
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  const int status = runner.Run();
  SetEvent(finished);
  return status;
}

}  // namespace
}  // namespace orbelin

int wmain(int argc, wchar_t** argv) { return orbelin::Main(argc, argv); }
