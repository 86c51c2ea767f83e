// An in-memory system and a window that records everything it is asked to show.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/Os.h"
#include "core/View.h"

namespace orbelin::fakes {

// The message of a file that is not UTF-8, as the user must read it. Written out here rather than
// taken from the program, so that a change of the program's wording shows.
inline constexpr const char* kNoMappingText =
    "No mapping for the Unicode character exists in the target multi-byte code page";

// Files by full path. A path may instead hold a Windows error number that any access gives.
class FakeOs : public Os {
 public:
  std::map<std::string, std::string> files;
  std::map<std::string, std::uint32_t> failures;  // path -> error number on read or write
  std::string userName = "alice";
  std::optional<std::string> userNameFailure;  // GetCurrentUserName throws Error with it
  std::string localAppData;  // what LocalAppDataFolder gives: empty, as if the shell cannot say
  std::string workingDir = "C:\\work\\";
  int reads = 0;  // ReadFile and ReadThrough calls

  // The steps of ReplaceFile, in the order the real system takes them: the new file is created,
  // its bytes written, flushed to disk and the file closed, then it is put in place of the old.
  enum class Step { kCreate, kWrite, kFlush, kClose, kPlace };
  struct StepFailure {
    Step step;
    std::uint32_t code;  // the Windows error number; for kWrite 0 means a write that stores nothing
  };
  // Makes ReplaceFile fail at that step, as the real system says it: OsError for creating and
  // putting in place, WriteFailed for the three steps of writing. The files stay as they were.
  std::optional<StepFailure> replaceFailure;

  std::unique_ptr<FileContent> ReadFile(const std::string& path) override;
  void ReadThrough(const std::string& path) override;
  void ReplaceFile(const std::string& path, std::string_view bytes) override;
  std::string FullPath(const std::string& path) override;
  std::string SystemErrorText(std::uint32_t code) override;
  std::string GetCurrentUserName() override;
  std::string LocalAppDataFolder() override { return localAppData; }
};

struct Shown {
  enum class Kind { Message, Failure, Profile };
  Kind kind;
  std::string text;
  bool operator==(const Shown&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Shown& shown);

inline Shown Message(std::string text) { return {Shown::Kind::Message, std::move(text)}; }
inline Shown Failure(std::string text) { return {Shown::Kind::Failure, std::move(text)}; }
inline Shown Profile(std::string text) { return {Shown::Kind::Profile, std::move(text)}; }

class RecordingView : public View {
 public:
  std::vector<Shown> shown;
  std::string token = "0123456789ABCDEF0123456789ABCDEF";
  std::string profile;

  void ShowMessage(const std::string& text) override { shown.push_back(Message(text)); }
  void ShowFailure(const std::string& text) override { shown.push_back(Failure(text)); }
  void AddProfile(const std::string& name) override { shown.push_back(Profile(name)); }
  [[nodiscard]] std::string TokenText() const override { return token; }
  [[nodiscard]] std::string ProfileText() const override { return profile; }
};

}  // namespace orbelin::fakes
