// The feed export: the chosen profile's feeds read from its Preferences and written as OPML.
#include "export/FeedExport.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Error.h"
#include "core/Os.h"
#include "core/View.h"
#include "export/Opml.h"
#include "export/Texts.h"
#include "json/FileReading.h"
#include "json/JSONValue.h"
#include "json/Texts.h"
#include "json/uJSON_Helper.h"
#include "profiles/Profiles.h"
#include "profiles/Texts.h"

namespace orbelin {

namespace {

// The feeds of the profile's settings file, copied out of it; nothing when the file is not a JSON
// document. The document, and with it the file, is let go on return, before the OPML is built, so
// that the file's bytes and the finished text are never held at once.
std::optional<std::vector<FeedEntry>> ReadFeeds(Os& os, const std::string& path) {
  const JsonDocument document = LoadJSONFile(os, path);
  const JSONValue top = AsObject(document.Root());
  if (!top) return std::nullopt;

  // A profile without a feed list simply has no feeds.
  const JSONValue settings =
      JSONGetArray(JSONGetObject(JSONGetObject(top, "vivaldi"), "rss"), "settings");
  std::vector<FeedEntry> feeds;
  if (settings) {
    feeds.reserve(settings.Count());
    for (const JSONValue element : settings.Elements()) {
      if (!element.IsObject()) throw Error(texts::kInvalidClassTypecast);
      FeedEntry& feed = feeds.emplace_back();
      for (const auto member : element.Members()) {
        // The later of two same-named members wins. A name is found by reading back from its
        // value, so it is found once.
        const std::string_view name = member.Name();
        if (name == "title") {
          member.Value().CopyText(feed.title);
        } else if (name == "url") {
          member.Value().CopyText(feed.url);
        }
      }
    }
  }
  return feeds;
}

}  // namespace

void ExportFeeds(const AppState& state, Os& os, View& view, const std::string& display_name) {
  const std::string* folder = ProfileFolder(state, display_name);
  if (folder == nullptr) {
    view.ShowMessage(texts::kProfileNotExist);
    return;
  }
  const std::optional<std::vector<FeedEntry>> feeds =
      ReadFeeds(os, state.UserDataDir + *folder + "\\Preferences");
  if (!feeds) return;  // not a JSON document: nothing written, nothing said
  WriteOpmlFile(os, kOpmlFileName, *feeds);
  view.ShowMessage(texts::kOpmlFileIsSaved);
}

}  // namespace orbelin
