// The OPML 2.0 file the export writes: "myFeeds.opml", UTF-8 behind a byte-order mark, CR LF after
// every line, one outline line per feed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/Os.h"

namespace orbelin {

inline constexpr const char* kOpmlFileName = "myFeeds.opml";

struct FeedEntry {
  std::string title;
  std::string url;
};

// The site root of a feed address: scheme and host part, up to the first "/".
std::string SiteRootOf(std::string_view url);

// Text made safe for a double-quoted XML attribute on one line.
std::string EscapeAttribute(std::string_view text);

// The whole file's bytes.
std::string BuildOpml(const std::vector<FeedEntry>& feeds);

// Replaces the file name (relative to the working directory) with the document. Throws Error
// `Cannot create file "<full path>". <system text>` when the file cannot be made or put in place,
// "Stream write error" when writing its bytes out fails (a full disk); either way an earlier file
// is left as it was.
void WriteOpmlFile(Os& os, const std::string& name, const std::vector<FeedEntry>& feeds);

}  // namespace orbelin
