// The texts made of system error numbers.
#include "os/ErrorText.h"

#include <cstdint>
#include <string>

#include "core/Texts.h"
#include "os/Texts.h"

namespace orbelin {

std::string IoErrorText(std::uint32_t code) {
  // 2 to 5 are Windows' own numbers. 100, 101 and 106 are not: they are the run-time library's
  // numbers for its own text-file failures (reading past the end, a full disk on writing, a
  // number that does not read), kept so that the table reads as the published one. Windows never
  // gives them for a file (its 100 to 106 are semaphore errors, and a full disk is 112), so a
  // probe, which only reads, shows none of them in practice.
  switch (code) {
    case 2:
      return texts::kFileNotFound;
    case 3:
      return texts::kInvalidFilename;
    case 4:
      return texts::kTooManyOpenFiles;
    case 5:
      return texts::kFileAccessDenied;
    case 100:
      return texts::kReadBeyondEndOfFile;
    case 101:
      return texts::kDiskFull;
    case 106:
      return texts::kInvalidNumericInput;
    default:
      return texts::IoErrorNumber(code);
  }
}

std::string TrimSystemText(std::string text) {
  while (!text.empty() && (static_cast<unsigned char>(text.back()) <= 0x20 || text.back() == '.')) {
    text.pop_back();
  }
  return text;
}

}  // namespace orbelin
