// Probing a browser file for readability.
#include "profiles/FileProbe.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/Error.h"
#include "core/Os.h"
#include "core/View.h"
#include "os/ErrorText.h"
#include "os/Texts.h"
#include "os/Utf.h"

namespace orbelin {

std::optional<std::uint32_t> ProbeTextFile(Os& os, const std::string& path) {
  // Paths that do not fit the classic MAX_PATH are refused before the guarded read, so this
  // failure is not the probe's to report.
  constexpr std::size_t kMaxPathCharacters = 259;
  if (Utf16Length(path) > kMaxPathCharacters) throw Error(texts::kInvalidFilename);
  try {
    os.ReadThrough(path);
  } catch (const OsError& e) {
    return e.code();
  }
  return std::nullopt;
}

void ShowProbeFailure(View& view, const std::string& prefix, std::uint32_t code) {
  view.ShowMessage(prefix + IoErrorText(code));
}

void ReadTextFile(Os& os, View& view, const std::string& path, const std::string& prefix) {
  if (const auto failure = ProbeTextFile(os, path)) ShowProbeFailure(view, prefix, *failure);
}

}  // namespace orbelin
