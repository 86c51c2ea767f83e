// Reading the browser's files: loading one as a JSON document.
#pragma once

#include <cstdint>
#include <string>

#include "core/Os.h"
#include "json/JSONValue.h"

namespace orbelin {

// Reads the whole file, drops one UTF-8 byte-order mark and parses the rest. The document's root
// is none when the text is not a JSON document (empty, blank, invalid, a top-level scalar, nested
// too deep). Throws Error `Cannot open file "<path>". <system text>` when the file cannot be
// opened, and Error texts::kNoMapping (json/Texts.h) when its bytes are not strict UTF-8.
JsonDocument LoadJSONFile(Os& os, const std::string& path);

// Takes a loaded value as an object: none stays none, an object stays itself, anything else throws
// Error "Invalid class typecast".
JSONValue AsObject(JSONValue value);

}  // namespace orbelin
