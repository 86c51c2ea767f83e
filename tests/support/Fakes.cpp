/*
 * Keeps the tests' file system in maps, where a path's planned failure is looked up before its
 * stored bytes. Reads take the path exactly as given, while a replacement first puts the working
 * folder in front, so its result is read back under that full path. Content handed out is a copy,
 * which later changes to the map do not reach.
 */
#include "support/Fakes.h"

#include <algorithm>
#include <memory>

#include "core/Error.h"

namespace orbelin::fakes {
namespace {

// The bytes in a heap block of exactly their size, like a mapped file that ends at a page's end:
// under AddressSanitizer a read past the last byte is caught.
class ExactContent final : public FileContent {
 public:
  explicit ExactContent(std::string_view bytes)
      : bytes_(std::make_unique_for_overwrite<char[]>(bytes.size())) {
    // No terminator is added, so code that counts on a zero after the last byte is caught too.
    std::copy(bytes.begin(), bytes.end(), bytes_.get());
    SetBytes(bytes_.get(), bytes.size());
  }

 private:
  std::unique_ptr<char[]> bytes_;
};

}  // namespace

std::unique_ptr<FileContent> FakeOs::ReadFile(const std::string& path) {
  // Counted before the lookups, so reads that throw count as well.
  ++reads;
  if (const auto failure = failures.find(path); failure != failures.end()) {
    throw OsError(failure->second);
  }
  const auto file = files.find(path);
  if (file == files.end()) throw OsError(2);
  return std::make_unique<ExactContent>(file->second);
}

void FakeOs::ReadThrough(const std::string& path) { (void)ReadFile(path); }

void FakeOs::ReplaceFile(const std::string& path, std::string_view bytes) {
  const std::string full = FullPath(path);
  // A failure planned for the path wins over one planned for a step.
  if (const auto failure = failures.find(full); failure != failures.end()) {
    throw OsError(failure->second);
  }
  if (replaceFailure) {
    const auto [step, code] = *replaceFailure;
    if (step == Step::kCreate || step == Step::kPlace) throw OsError(code);
    throw WriteFailed(code);
  }
  // Reached only when nothing threw, so a failed replacement keeps the earlier bytes.
  files[full] = std::string(bytes);
}

// Plain joining: "a.opml" becomes "C:\work\a.opml", and an already full path would get the prefix
// too.
std::string FakeOs::FullPath(const std::string& path) { return workingDir + path; }

std::string FakeOs::SystemErrorText(std::uint32_t code) {
  // Worded the way the system words them, trailing full stop and line end included.
  switch (code) {
    case 2:
      return "The system cannot find the file specified.\r\n";
    case 5:
      return "Access is denied.\r\n";
    case 19:
      return "The media is write protected.\r\n";
    case 112:
      return "There is not enough space on the disk.\r\n";
    case 32:
      return "The process cannot access the file because it is being used by another process. \r\n";
    default:
      return "Error " + std::to_string(code) + ".\r\n";
  }
}

std::string FakeOs::GetCurrentUserName() {
  if (userNameFailure) throw Error(*userNameFailure);
  return userName;
}

std::ostream& operator<<(std::ostream& out, const Shown& shown) {
  switch (shown.kind) {
    case Shown::Kind::Message:
      out << "Message";
      break;
    case Shown::Kind::Failure:
      out << "Failure";
      break;
    case Shown::Kind::Profile:
      out << "Profile";
      break;
  }
  return out << "(\"" << shown.text << "\")";
}

}  // namespace orbelin::fakes
