// The file the export must write, spelled out in the tests' own words rather than produced by the
// program's writer, so that an expectation never moves with the code it checks.
#pragma once

#include <string>
#include <vector>

namespace orbelin::expected {

// One outline line, from the title, site root and address as they stand in the file (escaped).
inline std::string Outline(const std::string& title, const std::string& site,
                           const std::string& url) {
  return R"(<outline text=")" + title + R"(" description=")" + title + R"(" htmlUrl=")" + site +
         R"(" language="unknown" title=")" + title + R"(" type="rss" version="RSS2" xmlUrl=")" +
         url + R"("/>)";
}

// The whole file: byte-order mark, the first line, the outlines, the last line, each with CR LF.
inline std::string Opml(const std::vector<std::string>& outlines) {
  std::string bytes =
      "\xEF\xBB\xBF"
      R"(<?xml version="1.0" encoding="UTF-8"?><opml version="2.0"><head><title>myFeeds.opml)"
      "</title></head><body>\r\n";
  for (const std::string& outline : outlines) bytes += outline + "\r\n";
  return bytes + "</body></opml>\r\n";
}

}  // namespace orbelin::expected
