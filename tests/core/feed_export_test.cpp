/*
 * Checks the feed export from the text of a Preferences file to the OPML text it leaves behind.
 * The tests seed an in-memory fake of the file system, run the export through RunHandler with a
 * recording view, then compare both the boxes shown and the content of the output path. State,
 * fake and view are built anew for a call to RunExport, so one case can't leak into the next. The
 * last test builds its own, since it checks the read count over two calls.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/Handlers.h"
#include "export/FeedExport.h"
#include "json/FileReading.h"
#include "support/Expected.h"
#include "support/Fakes.h"

namespace orbelin {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace orbelin::fakes;

// Has to agree with the state set in RunExport: the user data folder, then the directory
// registered for "Work", then the file name. If one changes alone, the export looks for a file the
// fake doesn't have.
constexpr const char* kPreferences = "C:\\Data\\Profile 1\\Preferences";
constexpr const char* kOutput = "C:\\work\\myFeeds.opml";

struct Export {
  std::vector<Shown> shown;
  // Stays empty when nothing exists at kOutput, which keeps "never written" apart from "written
  // but empty".
  std::optional<std::string> file;
};

// Runs the export for the profile "Work" the way the window does: failures go to the failure box.
Export RunExport(const std::string& preferences, const char* earlierFile = nullptr) {
  AppState state;
  state.UserDataDir = "C:\\Data\\";
  state.ProfileDirs.Add("Work", "Profile 1");
  FakeOs os;
  os.files[kPreferences] = preferences;
  if (earlierFile != nullptr) os.files[kOutput] = earlierFile;
  RecordingView view;
  RunHandler(view, [&] { ExportFeeds(state, os, view, "Work"); });
  Export result{view.shown, std::nullopt};
  // Looks the file up with find because indexing the map would add an empty entry and hide that no
  // file was written.
  if (const auto file = os.files.find(kOutput); file != os.files.end()) result.file = file->second;
  return result;
}

// The settings text is spliced in as raw JSON, so a caller can pass an array, an object or a
// quoted string.
std::string Preferences(const std::string& settings) {
  return R"({"vivaldi":{"other":1,"rss":{"settings":)" + settings + "}}}";
}

TEST(ExportFeeds, WritesEveryFeedOfTheListInOrder) {
  const Export e = RunExport(Preferences(R"([
      {"title":"Caf\u00e9 & Co","url":"https://cafe.example/rss","id":3},
      {"url":"http://news.example/feed","title":"News"},
      {"title":"Later wins?","title":"Later wins","url":"x","url":"news.example/a"},
      {"url":"http://untitled.example/"},
      {"title":1.50e+3,"url":true},
      {"title":null,"url":{"a":1}},
      {"title":false,"url":[1]},
      {}])"));
  EXPECT_THAT(e.shown, ElementsAre(Message("Opml file is saved!")));
  EXPECT_EQ(e.file,
            expected::Opml({
                expected::Outline("Caf\xC3\xA9 &amp; Co", "https://cafe.example",
                                  "https://cafe.example/rss"),
                expected::Outline("News", "http://news.example", "http://news.example/feed"),
                expected::Outline("Later wins", "http://news.example", "news.example/a"),
                expected::Outline("", "http://untitled.example", "http://untitled.example/"),
                expected::Outline("1.50e+3", "http://true", "true"),
                expected::Outline("null", "http://", ""),
                expected::Outline("false", "http://", ""),
                expected::Outline("", "http://", ""),
            }));
}

TEST(ExportFeeds, WritesAFileWithoutOutlinesWhenThereAreNoFeeds) {
  for (const std::string& preferences :
       {Preferences("[]"), Preferences("{}"), Preferences("\"none\""), std::string("{}"),
        std::string(R"({"vivaldi":{"rss":[]}})")}) {
    const Export e = RunExport(preferences, "earlier");
    EXPECT_THAT(e.shown, ElementsAre(Message("Opml file is saved!"))) << preferences;
    EXPECT_EQ(e.file, expected::Opml({})) << preferences;
  }
}

TEST(ExportFeeds, LeavesAnEarlierFileAloneOnEveryFailure) {
  struct Case {
    const char* name;
    std::string preferences;
    std::vector<Shown> shown;
  };
  // An empty shown list means the export ends silently. In the "element not an object" case the
  // first feed is good, yet the earlier file must survive.
  const std::vector<Case> cases = {
      {"not JSON", "{\"vivaldi\":", {}},
      {"top level scalar", "42", {}},
      {"top level array", "[{}]", {Failure("Invalid class typecast.")}},
      {"element not an object",
       Preferences(R"([{"title":"a","url":"b"},"c"])"),
       {Failure("Invalid class typecast.")}},
      {"not UTF-8",
       Preferences("[{\"title\":\"\xC3\"}]"),
       {Failure(std::string(kNoMappingText) + ".")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Export e = RunExport(c.preferences, "earlier");
    EXPECT_EQ(e.shown, c.shown);
    EXPECT_EQ(e.file, "earlier");
  }
}

TEST(ExportFeeds, RefusesAProfileItDoesNotKnow) {
  AppState state;
  // This name is registered, but its directory would lead out of the user data folder, so it gets
  // the same answer as an absent name.
  state.ProfileDirs.Add("Sneaky", "..");
  FakeOs os;
  RecordingView view;
  for (const char* name : {"Sneaky", "Absent"}) {
    RunHandler(view, [&] { ExportFeeds(state, os, view, name); });
  }
  EXPECT_THAT(view.shown, ElementsAre(Message("The selected profile is not exist."),
                                      Message("The selected profile is not exist.")));
  EXPECT_EQ(os.reads, 0);
  EXPECT_THAT(os.files, IsEmpty());
}

}  // namespace
}  // namespace orbelin
