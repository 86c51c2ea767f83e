#include "export/FeedExport.h"

#include <vector>

#include "core/Error.h"
#include "export/Opml.h"
#include "json/FileReading.h"
#include "json/uJSON_Helper.h"

namespace orbelin {

void ExportFeeds(const AppState& state, Os& os, View& view, const std::string& displayName) {
  const std::string* folder = ProfileFolder(state, displayName);
  if (folder == nullptr) {
    view.ShowMessage("The selected profile is not exist.");
    return;
  }
  const JSONDocument document = LoadJSONFile(os, state.UserDataDir + *folder + "\\Preferences");
  const JSONValue top = AsObject(document.Root());
  if (!top) return;  // not a JSON document: nothing written, nothing said

  // A profile without a feed list simply has no feeds.
  const JSONValue settings =
      JSONGetArray(JSONGetObject(JSONGetObject(top, "vivaldi"), "rss"), "settings");
  std::vector<FeedEntry> feeds;
  if (settings) {
    feeds.reserve(settings.Count());
    for (const JSONValue element : settings.Elements()) {
      if (!element.IsObject()) throw Error("Invalid class typecast");
      FeedEntry& feed = feeds.emplace_back();
      for (const auto member : element.Members()) {
        // The later of two same-named members wins.
        if (member.Name() == "title") {
          feed.title = member.Value().Text();
        } else if (member.Name() == "url") {
          feed.url = member.Value().Text();
        }
      }
    }
  }
  WriteOpmlFile(os, kOpmlFileName, feeds);
  view.ShowMessage("Opml file is saved!");
}

}  // namespace orbelin
