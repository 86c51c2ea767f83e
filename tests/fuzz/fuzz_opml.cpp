// libFuzzer target for the OPML file. The input is turned into a list of feeds whose titles and
// addresses hold any characters (XML's special ones, line breaks, control characters, unpaired and
// paired surrogates, U+FFFE, anything up to U+10FFFF), written into a "Preferences" file as a
// browser would, raw or as \u escapes. The export writes "myFeeds.opml", and libxml2, a strict
// XML parser, must then read it back: well-formed, one line per outline, one outline per feed in
// order, and every attribute exactly the title or address given (the site root as its steps
// derive it), each character XML cannot carry read back as U+FFFD.
#include <fuzzer/FuzzedDataProvider.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ReferenceJson.h"
#include "app/Handlers.h"
#include "export/FeedExport.h"
#include "support/Fakes.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "fuzz_opml: %s %.*s\n", what, static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

// Pieces addresses are made of, so that schemes, ports and queries turn up often.
constexpr std::string_view kPieces[] = {
    "http://", "https://", "HTTP://", "Https://", "/",  ":8080", "?a=1&b=2", "#top",
    "user@",   "example",  ".org",    "feed.xml", "\\", "%20",   "http:",    "//"};

// A JSON string's body for a text of UTF-16 code units, each written raw (as UTF-8, where the
// unit is a character JSON lets through raw) or as a \u escape, as the next input bit says.
void AppendUnit(FuzzedDataProvider& input, std::string& json, char32_t unit) {
  const bool surrogate = unit >= 0xD800 && unit <= 0xDFFF;
  const bool mustEscape = unit < 0x20 || unit == '"' || unit == '\\' || surrogate;
  if (mustEscape || input.ConsumeBool()) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(unit));
    json += escape;
  } else {
    json += reference::Utf8(unit);
  }
}

// One title or address: a run of characters of several kinds, as a JSON string literal.
std::string MakeText(FuzzedDataProvider& input) {
  std::string json = "\"";
  const std::size_t count = input.ConsumeIntegralInRange<std::size_t>(0, 24);
  for (std::size_t i = 0; i < count && input.remaining_bytes() > 0; ++i) {
    switch (input.ConsumeIntegralInRange<int>(0, 7)) {
      case 0:  // printable ASCII
        AppendUnit(input, json, input.ConsumeIntegralInRange<char32_t>(0x20, 0x7E));
        break;
      case 1:  // what XML and JSON treat specially, and blanks
        AppendUnit(input, json, U"&<>\"'\\\t\n\r ;="[input.ConsumeIntegralInRange(0, 12)]);
        break;
      case 2: {  // control characters: C0, DEL and C1
        const char32_t c = input.ConsumeIntegralInRange<char32_t>(0, 0x40);
        AppendUnit(input, json, c < 0x20 ? c : (c == 0x20 ? 0x7F : 0x80 + (c - 0x21)));
        break;
      }
      case 3:  // anywhere in the Basic Multilingual Plane, surrogates and U+FFFE/U+FFFF included
        AppendUnit(input, json, input.ConsumeIntegralInRange<char32_t>(0x80, 0xFFFF));
        break;
      case 4:  // surrogates alone or in pairs, in either order
        AppendUnit(input, json, input.ConsumeIntegralInRange<char32_t>(0xD800, 0xDFFF));
        break;
      case 5: {  // a character beyond the Basic Multilingual Plane, raw or as an escaped pair
        const char32_t cp = input.ConsumeIntegralInRange<char32_t>(0x10000, 0x10FFFF);
        if (input.ConsumeBool()) {
          json += reference::Utf8(cp);
        } else {
          AppendUnit(input, json, 0xD800 + ((cp - 0x10000) >> 10));
          AppendUnit(input, json, 0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
        break;
      }
      case 6:
        AppendUnit(input, json, input.ConsumeBool() ? 0xFFFE : 0xFFFF);
        break;
      default:
        for (const char c : kPieces[input.ConsumeIntegralInRange<std::size_t>(0, 15)]) {
          AppendUnit(input, json, static_cast<unsigned char>(c));
        }
        break;
    }
  }
  return json + "\"";
}

// True for the characters XML 1.0 can carry.
bool IsXmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// The text as it must read back from the file.
std::string AsReadBack(std::string_view text) {
  std::string out;
  for (const char32_t c : reference::CodePoints(text))
    out += reference::Utf8(IsXmlChar(c) ? c : 0xFFFD);
  return out;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char c = text[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c) != prefix[i]) return false;
  }
  return true;
}

// The site root by its steps. The schemes are compared without regard to case (the program's
// deliberate choice: "HTTPS://host/x" is a secure site, not "http://HTTPS:").
std::string SiteRoot(std::string_view url) {
  if (StartsWithIgnoringCase(url, "http://")) url.remove_prefix(7);
  const bool secure = StartsWithIgnoringCase(url, "https://");
  if (secure) url.remove_prefix(8);
  if (const std::size_t slash = url.find('/'); slash != std::string_view::npos) {
    url = url.substr(0, slash);
  }
  return (secure ? "https://" : "http://") + std::string(url);
}

std::string Attribute(xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  if (value == nullptr) Fail("attribute missing:", name);
  std::string text(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return text;
}

std::string_view Name(const xmlNode* node) { return reinterpret_cast<const char*>(node->name); }

std::vector<xmlNode*> Elements(xmlNode* parent) {
  std::vector<xmlNode*> out;
  for (xmlNode* child = parent->children; child != nullptr; child = child->next) {
    if (child->type == XML_ELEMENT_NODE) out.push_back(child);
  }
  return out;
}

struct Feed {
  std::string title;  // decoded, as the export takes it
  std::string url;
};

void CheckLines(std::string_view file, std::size_t feeds) {
  if (!file.starts_with("\xEF\xBB\xBF")) Fail("no byte-order mark");
  file.remove_prefix(3);
  std::size_t lines = 0;
  while (!file.empty()) {
    const std::size_t end = file.find("\r\n");
    if (end == std::string_view::npos) Fail("the last line has no CR LF");
    const std::string_view line = file.substr(0, end);
    if (line.find_first_of("\r\n") != std::string_view::npos) Fail("a line break inside a line");
    const bool outline = line.starts_with("<outline ") && line.ends_with("\"/>");
    if (outline != (lines > 0 && lines <= feeds)) Fail("a line out of place:", line);
    ++lines;
    file.remove_prefix(end + 2);
  }
  if (lines != feeds + 2) Fail("wrong number of lines");
}

void CheckDocument(const std::string& file, const std::vector<Feed>& feeds) {
  xmlDoc* doc = xmlReadMemory(file.data(), static_cast<int>(file.size()), "myFeeds.opml", nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (doc == nullptr) Fail("not well-formed XML:", file);
  xmlNode* root = xmlDocGetRootElement(doc);
  if (root == nullptr || Name(root) != "opml" || Attribute(root, "version") != "2.0") {
    Fail("the root is not <opml version=\"2.0\">");
  }
  const std::vector<xmlNode*> parts = Elements(root);
  if (parts.size() != 2 || Name(parts[0]) != "head" || Name(parts[1]) != "body") {
    Fail("the root does not hold head and body");
  }
  const std::vector<xmlNode*> outlines = Elements(parts[1]);
  if (outlines.size() != feeds.size()) Fail("not one outline per feed");
  for (std::size_t i = 0; i < feeds.size(); ++i) {
    xmlNode* outline = outlines[i];
    if (Name(outline) != "outline" || outline->children != nullptr) Fail("not an empty outline");
    std::size_t attributes = 0;
    for (const xmlAttr* a = outline->properties; a != nullptr; a = a->next) ++attributes;
    const std::string title = AsReadBack(feeds[i].title);
    const std::string url = AsReadBack(feeds[i].url);
    if (attributes != 8 || Attribute(outline, "text") != title ||
        Attribute(outline, "description") != title || Attribute(outline, "title") != title) {
      Fail("the title does not read back:", title);
    }
    if (Attribute(outline, "xmlUrl") != url) Fail("the address does not read back:", url);
    if (Attribute(outline, "htmlUrl") != SiteRoot(url)) Fail("the site root is wrong for", url);
    if (Attribute(outline, "language") != "unknown" || Attribute(outline, "type") != "rss" ||
        Attribute(outline, "version") != "RSS2") {
      Fail("a fixed attribute is wrong");
    }
  }
  xmlFreeDoc(doc);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  xmlInitParser();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::string settings = "[";
  std::vector<Feed> feeds;
  while (input.remaining_bytes() > 0 && feeds.size() < 16) {
    const std::string title = MakeText(input);
    const std::string url = MakeText(input);
    // The reference reader decodes what the export should see.
    const std::optional<reference::Value> decoded = reference::Parse("[" + title + "," + url + "]");
    if (!decoded) Fail("the input's own JSON does not parse:", title + url);
    feeds.push_back({decoded->values[0].text, decoded->values[1].text});
    if (settings.size() > 1) settings += ',';
    settings += input.ConsumeBool() ? R"({"title":)" + title + R"(,"url":)" + url + "}"
                                    : R"({"url":)" + url + R"(,"title":)" + title + "}";
  }
  settings += "]";

  orbelin::fakes::FakeOs os;
  os.files["C:\\Data\\Profile 1\\Preferences"] =
      R"({"vivaldi":{"rss":{"settings":)" + settings + "}}}";
  orbelin::AppState state;
  state.UserDataDir = "C:\\Data\\";
  state.ProfileDirs.Add("Work", "Profile 1");
  orbelin::fakes::RecordingView view;
  orbelin::RunHandler(view, [&] { orbelin::ExportFeeds(state, os, view, "Work"); });
  if (view.shown.size() != 1 || view.shown[0].text != "Opml file is saved!") {
    Fail("the export did not save:", view.shown.empty() ? "" : view.shown[0].text);
  }
  const std::string& file = os.files[os.workingDir + "myFeeds.opml"];
  CheckLines(file, feeds.size());
  CheckDocument(file, feeds);
  return 0;
}
