// Probing a browser file for readability.
#include "profiles/FileProbe.h"

#include <cstddef>
#include <string>

#include "core/Error.h"
#include "core/Os.h"
#include "core/View.h"
#include "os/ErrorText.h"
#include "os/Utf.h"

namespace orbelin {

void ReadTextFile(Os& os, View& view, const std::string& path, const std::string& prefix) {
  // Paths that do not fit the classic MAX_PATH are refused before the guarded read, so this
  // failure is not the probe's to report.
  constexpr std::size_t kMaxPathCharacters = 259;
  if (Utf16Length(path) > kMaxPathCharacters) throw Error("Invalid filename");
  try {
    os.ReadThrough(path);
  } catch (const OsError& e) {
    view.ShowMessage(prefix + IoErrorText(e.code()));
  }
}

}  // namespace orbelin
