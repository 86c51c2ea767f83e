// Loading a browser file as a JSON document, and probing a file for readability.
#include "json/FileReading.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/Error.h"
#include "core/Os.h"
#include "core/View.h"
#include "json/JSONValue.h"
#include "os/ErrorText.h"
#include "os/Utf.h"

namespace orbelin {

JSONDocument LoadJSONFile(Os& os, const std::string& path) {
  std::unique_ptr<FileContent> content;
  try {
    content = os.ReadFile(path);
  } catch (const OsError& e) {
    throw Error("Cannot open file \"" + path + "\". " +
                TrimSystemText(os.SystemErrorText(e.code())));
  }
  // One byte-order mark is dropped; a second one stays text (and then is not JSON).
  const std::size_t start = content->view().starts_with("\xEF\xBB\xBF") ? std::size_t{3} : 0;
  // Line ends need no rewriting here: outside strings CR and LF are blanks either way, and inside
  // strings raw line breaks are rejected either way. The document keeps the file open, so nobody
  // writes to it while its bytes are in use.
  std::optional<JSONDocument> document = JSONDocument::ParseUtf8(std::move(content), start);
  if (!document) throw Error(kNoMapping);
  return std::move(*document);
}

JSONValue AsObject(JSONValue value) {
  if (value.IsNone() || value.IsObject()) return value;
  throw Error("Invalid class typecast");
}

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
