// Loading a browser file as a JSON document.
#include "json/FileReading.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/Error.h"
#include "core/Os.h"
#include "json/JSONValue.h"
#include "json/Texts.h"
#include "os/ErrorText.h"

namespace orbelin {

JsonDocument LoadJSONFile(Os& os, const std::string& path) {
  std::unique_ptr<FileContent> content;
  try {
    content = os.ReadFile(path);
  } catch (const OsError& e) {
    throw Error(texts::CannotOpenFile(path, TrimSystemText(os.SystemErrorText(e.code()))));
  }
  // One byte-order mark is dropped; a second one stays text (and then is not JSON).
  const std::size_t start = content->view().starts_with("\xEF\xBB\xBF") ? std::size_t{3} : 0;
  // Line ends need no rewriting here: outside strings CR and LF are blanks either way, and inside
  // strings raw line breaks are rejected either way. The document keeps the file open, so nobody
  // writes to it while its bytes are in use.
  std::optional<JsonDocument> document = JsonDocument::ParseUtf8(std::move(content), start);
  if (!document) throw Error(texts::kNoMapping);
  return std::move(*document);
}

JSONValue AsObject(JSONValue value) {
  if (value.IsNone() || value.IsObject()) return value;
  throw Error(texts::kInvalidClassTypecast);
}

}  // namespace orbelin
