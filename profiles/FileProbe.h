// Probing one of the browser's files before it is read: whether it can be read to its end, and, if
// not, the message the user is shown. The reader below shows nothing; finding the profiles and
// the Save command (app/) each show a probe's failure with a prefix of their own, so the probe
// lives with the profiles, below both.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/Os.h"
#include "core/View.h"

namespace orbelin {

// Reads the file to its end, keeping nothing, and gives the Windows error number of the I/O
// failure that stopped it, or nothing when it could be read. Shows nothing. A path longer than 259
// UTF-16 characters throws Error "Invalid filename" instead.
std::optional<std::uint32_t> ProbeTextFile(Os& os, const std::string& path);

// Shows what a probe's failure tells the user: prefix + the failure's text (IoErrorText).
void ShowProbeFailure(View& view, const std::string& prefix, std::uint32_t code);

// Probes whether the file can be read to its end. On an I/O failure shows prefix + the failure's
// text (IoErrorText) and returns normally. A path longer than 259 UTF-16 characters throws Error
// "Invalid filename" instead, which the probe does not catch.
void ReadTextFile(Os& os, View& view, const std::string& path, const std::string& prefix);

}  // namespace orbelin
