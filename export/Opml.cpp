// The OPML file: a site's root address, attribute text made safe, and the file's lines.
#include "export/Opml.h"

#include "core/Error.h"
#include "core/Os.h"
#include "core/Texts.h"
#include "export/Texts.h"
#include "os/ErrorText.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orbelin {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::string SiteRootOf(std::string_view url) {
  // Schemes are case-insensitive, so "HTTPS://Host/x" is still a secure site.
  if (StartsWithIgnoringCase(url, "http://")) url.remove_prefix(7);
  bool secure = false;
  if (StartsWithIgnoringCase(url, "https://")) {
    url.remove_prefix(8);
    secure = true;
  }
  url = url.substr(0, url.find('/'));
  return std::string(secure ? "https://" : "http://") + std::string(url);
}

namespace {

// The bytes that are not written as they are, or (0xEF) may begin a character that is not: a
// table, so that the long runs of plain bytes between them cost one lookup a byte.
struct CareTable {
  std::array<bool, 256> care{};
  constexpr CareTable() {
    for (std::size_t b = 0; b < 0x20; ++b) care.at(b) = true;
    for (const std::size_t b : {0x26U, 0x3CU, 0x22U, 0xEFU}) care.at(b) = true;  // & < " and 0xEF
  }
};
constexpr CareTable kCare;

// Writes text made safe for the attribute to out: a string to append to, or a counter of its size.
template <class Out>
void AppendEscaped(std::string_view text, Out& out) {
  std::size_t plain = 0;  // the start of the bytes not yet written, all written as they are
  const auto replace = [&](std::size_t at, std::size_t length, std::string_view with) {
    out += text.substr(plain, at - plain);
    out += with;
    plain = at + length;
  };
  const std::size_t size = text.size();
  for (std::size_t i = 0;; ++i) {
    while (i < size && !kCare.care[static_cast<unsigned char>(text[i])]) ++i;
    if (i == size) break;
    switch (text[i]) {
      case '&':
        replace(i, 1, "&amp;");
        continue;
      case '<':
        replace(i, 1, "&lt;");
        continue;
      case '"':
        replace(i, 1, "&quot;");
        continue;
      // A raw line break would split the one-line outline and be read back as a blank.
      case '\t':
        replace(i, 1, "&#9;");
        continue;
      case '\n':
        replace(i, 1, "&#10;");
        continue;
      case '\r':
        replace(i, 1, "&#13;");
        continue;
      default:
        break;
    }
    // Characters XML 1.0 cannot hold at all would make a reader reject the whole file.
    if (static_cast<unsigned char>(text[i]) < 0x20) {
      replace(i, 1, kReplacement);
    } else if (i + 2 < size && text[i + 1] == '\xBF' &&
               (text[i + 2] == '\xBE' || text[i + 2] == '\xBF')) {
      replace(i, 3, kReplacement);  // U+FFFE or U+FFFF, after 0xEF
      i += 2;
    }
  }
  out += text.substr(plain);
}

}  // namespace

std::string EscapeAttribute(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendEscaped(text, out);
  return out;
}

namespace {

// Gives the file's text, piece by piece, to out: a string to append to, or a counter of its size.
template <class Out>
void EmitOpml(const std::vector<FeedEntry>& feeds, Out& out) {
  out += kByteOrderMark;
  out += R"(<?xml version="1.0" encoding="UTF-8"?><opml version="2.0"><head><title>)";
  out += kOpmlFileName;
  out += R"(</title></head><body>)";
  out += kLineEnd;
  std::string title;  // each title is written three times, and made safe once
  for (const FeedEntry& feed : feeds) {
    title.clear();
    AppendEscaped(feed.title, title);
    out += R"(<outline text=")";
    out += title;
    out += R"(" description=")";
    out += title;
    out += R"(" htmlUrl=")";
    AppendEscaped(SiteRootOf(feed.url), out);
    out += R"(" language="unknown" title=")";
    out += title;
    out += R"(" type="rss" version="RSS2" xmlUrl=")";
    AppendEscaped(feed.url, out);
    out += R"("/>)";
    out += kLineEnd;
  }
  out += "</body></opml>";
  out += kLineEnd;
}

struct SizeCounter {
  std::size_t size = 0;
  SizeCounter& operator+=(std::string_view piece) noexcept {
    size += piece.size();
    return *this;
  }
};

}  // namespace

std::string BuildOpml(const std::vector<FeedEntry>& feeds) {
  // Sized first and then filled: a string that grows by doubling would, at its last growth, hold
  // the old and the new buffer at once, up to three times the file.
  SizeCounter counter;
  EmitOpml(feeds, counter);
  std::string out;
  out.reserve(counter.size);
  EmitOpml(feeds, out);
  return out;
}

void WriteOpmlFile(Os& os, const std::string& name, const std::vector<FeedEntry>& feeds) {
  const std::string bytes = BuildOpml(feeds);
  try {
    os.ReplaceFile(name, bytes);
  } catch (const OsError& e) {
    throw Error(
        texts::CannotCreateFile(os.FullPath(name), TrimSystemText(os.SystemErrorText(e.code()))));
  } catch (const WriteFailed&) {
    // The new file was made, but its bytes could not be written out (a full disk, most often);
    // the system's reason under "Cannot create file" would tell the user the wrong thing.
    throw Error(texts::kStreamWriteError);
  }
}

}  // namespace orbelin
