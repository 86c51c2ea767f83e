/*
 * Checks profile discovery at start-up, and the map and folder lookup that saving relies on,
 * against fakes instead of a real disk. Tests load a FakeOs with file texts and error codes, run
 * FormCreate through RunHandler, then compare the boxes and profiles recorded by the view, in
 * order, with what is left in AppState. Some go on to run btnSaveClick on the same state and fake,
 * so the folder picked by discovery is also proved by the feed that reaches the exported file. The
 * table-driven discovery tests give each case a fresh fake, state and view.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/Handlers.h"
#include "core/Error.h"
#include "json/FileReading.h"
#include "profiles/Profiles.h"
#include "support/Fakes.h"

namespace orbelin {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace orbelin::fakes;

// Ends in a backslash because file and profile folder names are appended to it directly. Tests
// that leave the fake's user name alone expect UserDataDir to equal this string exactly.
constexpr const char* kDataDir = "C:\\Users\\alice\\AppData\\Local\\Vivaldi\\User Data\\";
// Used as the key for both file texts and error codes in FakeOs, and again inside the expected
// "Cannot open file" texts, so all of these have to spell the path alike.
const std::string kLocalState = std::string(kDataDir) + "Local State";

// Holds what a run leaves behind. The FakeOs is not part of it, so a test that saves afterwards
// has to own its fake and call Discover itself.
struct Discovery {
  AppState state;
  RecordingView view;
};

// Runs discovery the way the window does while it is created: failures end up in the failure box.
void Discover(FakeOs& os, Discovery& d) {
  RunHandler(d.view, [&] { FormCreate(d.state, os, d.view); });
}

// An absent value leaves the file out of the fake, while an empty string creates a file with no
// content. The two behave differently: the first ends in two boxes, the second in none.
void DiscoverLocalState(const std::optional<std::string>& localState, Discovery& d) {
  FakeOs os;
  if (localState) os.files[kLocalState] = *localState;
  Discover(os, d);
}

TEST(ProfileDiscovery, ListsProfilesInDocumentOrderWithTheirFolders) {
  Discovery d;
  // The keys are deliberately out of alphabetical order, so sorting by folder or by name would
  // break the expected sequence. One name is a number, which has to be listed as the text "7".
  DiscoverLocalState(R"({"other":[1,2],"profile":{"info_cache":{
      "Profile 3":{"name":"Work","avatar":"x"},
      "Default":{"name":"work"},
      "Profile 1":{"name":7},
      "Profile 2":{"name":"Caf\u00e9 \ud83d\udcf0"}}}})",
                     d);
  EXPECT_EQ(d.state.UserDataDir, kDataDir);
  EXPECT_THAT(d.view.shown, ElementsAre(Profile("Work"), Profile("work"), Profile("7"),
                                        Profile("Caf\xC3\xA9 \xF0\x9F\x93\xB0")));
  ASSERT_EQ(d.state.ProfileDirs.Size(), 4u);
  EXPECT_EQ(*d.state.ProfileDirs.Find("Work"), "Profile 3");
  EXPECT_EQ(*d.state.ProfileDirs.Find("work"), "Default");
  EXPECT_EQ(*d.state.ProfileDirs.Find("7"), "Profile 1");
  // Names are matched by exact case: "Work" and "work" are separate entries, and a third spelling
  // finds neither.
  EXPECT_EQ(d.state.ProfileDirs.Find("WORK"), nullptr);
}

TEST(ProfileDiscovery, ShowsEveryFailureInOrderAndKeepsWhatWasFoundBeforeIt) {
  const std::string cannotOpen = "Cannot open file \"" + kLocalState + "\". ";
  struct Case {
    const char* name;
    std::optional<std::string> localState;
    std::vector<Shown> shown;  // in order, the profiles listed included
    std::vector<std::pair<std::string, std::string>> mapped;  // name -> folder, all of the map
  };
  // A bad entry ends the listing, but the entries before it stay. With the names x, y, x, z, the
  // third fails as a duplicate and z is never reached. In the last case an object as name and a
  // missing name both count as the empty name, so the second entry collides with the first and "c"
  // is not listed.
  const std::vector<Case> cases = {
      {"missing",
       std::nullopt,
       {Message("Error occurred. File not found"),
        Failure(cannotOpen + "The system cannot find the file specified.")},
       {}},
      {"not UTF-8",
       std::string("{\"profile\":\"\xFF\"}"),
       {Failure(std::string(kNoMappingText) + ".")},
       {}},
      {"empty", std::string(), {}, {}},
      {"not JSON", std::string("{\"profile\":"), {}, {}},
      {"top level an array", std::string("[{}]"), {Failure("Invalid class typecast.")}, {}},
      {"no profile",
       std::string("{}"),
       {Failure("Error parsing JSON data: the profile list is missing or is not an object "
                "(\"profile\" > \"info_cache\")")},
       {}},
      {"info_cache an array",
       std::string(R"({"profile":{"info_cache":[]}})"),
       {Failure("Error parsing JSON data: the profile list is missing or is not an object "
                "(\"profile\" > \"info_cache\")")},
       {}},
      {"empty info_cache", std::string(R"({"profile":{"info_cache":{}}})"), {}, {}},
      {"entry not an object",
       std::string(R"({"profile":{"info_cache":{"A":{"name":"a"},"B":"b","C":{"name":"c"}}}})"),
       {Profile("a"), Failure("Error parsing JSON data: Invalid class typecast.")},
       {{"a", "A"}}},
      {"duplicate name",
       std::string(
           R"({"profile":{"info_cache":{"A":{"name":"x"},"B":{"name":"y"},"C":{"name":"x"},"D":{"name":"z"}}}})"),
       {Profile("x"), Profile("y"), Failure("Error parsing JSON data: Duplicates not allowed.")},
       {{"x", "A"}, {"y", "B"}}},
      {"names missing or not text",
       std::string(
           R"({"profile":{"info_cache":{"A":{"name":{"x":1}},"B":{"title":"b"},"C":{"name":"c"}}}})"),
       {Profile(""), Failure("Error parsing JSON data: Duplicates not allowed.")},
       {{"", "A"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Discovery d;
    DiscoverLocalState(c.localState, d);
    EXPECT_EQ(d.view.shown, c.shown);
    // What a failure leaves behind counts as much as its box: the names found before it, each
    // with its own folder, and nothing else.
    EXPECT_EQ(d.state.ProfileDirs.Size(), c.mapped.size());
    // Together with the size check above, finding each expected name proves the map holds exactly
    // these entries, since the names within a case are distinct.
    for (const auto& [name, folder] : c.mapped) {
      const std::string* found = d.state.ProfileDirs.Find(name);
      // Has to stop here, because the next line dereferences the pointer. A failure leaves the
      // whole test, so later cases do not run.
      ASSERT_NE(found, nullptr) << name;
      EXPECT_EQ(*found, folder) << name;
    }
    // The folder is expected to be set even in the cases where reading or parsing failed.
    EXPECT_EQ(d.state.UserDataDir, kDataDir);
  }
}

TEST(ProfileDiscovery, ReportsUnreadableLocalStateTwice) {
  FakeOs os;
  // The message box carries the bare number, and the failure box carries the system's text for the
  // same code.
  os.failures[kLocalState] = 32;
  Discovery d;
  Discover(os, d);
  EXPECT_THAT(d.view.shown,
              ElementsAre(Message("Error occurred. I/O error 32"),
                          Failure("Cannot open file \"" + kLocalState +
                                  "\". The process cannot access the file because it is being "
                                  "used by another process.")));
}

TEST(ProfileDiscovery, ReportsAMissingUserNameAndReadsNothing) {
  FakeOs os;
  os.userNameFailure = "Cannot get the name of the signed-in user. Access is denied";
  Discovery d;
  Discover(os, d);
  EXPECT_THAT(d.view.shown,
              ElementsAre(Failure("Cannot get the name of the signed-in user. Access is denied.")));
  // Failed attempts count as reads too, so zero means that no file was even tried.
  EXPECT_EQ(os.reads, 0);
  EXPECT_EQ(d.state.ProfileDirs.Size(), 0u);
}

// Where the browser's data is looked for: under "C:\Users\<name>" first, exactly as always, and
// only where its "Local State" cannot be read, under the folder the shell keeps the user's local
// application data in. Each case then saves its one profile, to show that the Save reads the
// folder that discovery chose.
TEST(ProfileDiscovery, LooksInTheShellsFolderOnlyWhereTheUsualOneCannotBeRead) {
  const std::string usual = kDataDir;
  const std::string other = R"(D:\Profiles\alice.CORP\AppData\Local\Vivaldi\User Data\)";
  const std::string cannotOpenUsual = "Cannot open file \"" + kLocalState + "\". ";
  struct Case {
    const char* name;
    std::optional<std::string> userNameFailure;
    std::string knownFolder;            // what the shell says, without "Vivaldi\User Data"
    std::vector<std::string> readable;  // the data folders that hold a profile "P"
    std::map<std::string, std::uint32_t> failures;  // "Local State" of a data folder -> error
    std::string chosen;                             // UserDataDir afterwards; empty: none is set
    std::vector<Shown> shown;                       // at start, the profile listed included
  };
  const std::string knownOther = R"(D:\Profiles\alice.CORP\AppData\Local)";
  // Several cases put a readable file in the shell's folder and still expect it to be passed over,
  // so the form of the path alone decides. The long one comes to 3 + 240 + 19 + 11 = 273
  // characters with "Local State", beyond the classic Windows limit of 260. A drive's root already
  // ends in a backslash, so no second one may appear after "E:". When neither folder can be read,
  // the failure shown is the one for the usual folder or the user name.
  const std::vector<Case> cases = {
      {"usual folder only", {}, knownOther, {usual}, {}, usual, {Profile("P")}},
      {"shell's folder only", {}, knownOther, {other}, {}, other, {Profile("P")}},
      {"both: the usual folder wins", {}, knownOther, {usual, other}, {}, usual, {Profile("P")}},
      {"neither",
       {},
       knownOther,
       {},
       {},
       usual,
       {Message("Error occurred. File not found"),
        Failure(cannotOpenUsual + "The system cannot find the file specified.")}},
      {"usual folder denied, the shell's readable",
       {},
       knownOther,
       {usual, other},
       {{usual + "Local State", 5}},
       other,
       {Profile("P")}},
      {"usual folder held open for writing, the shell's the same folder",
       {},
       R"(c:\users\ALICE\appdata\local)",
       {usual},
       {{usual + "Local State", 32}},
       usual,
       {Message("Error occurred. I/O error 32"),
        Failure(cannotOpenUsual +
                "The process cannot access the file because it is being used by another "
                "process.")}},
      {"the shell cannot say",
       {},
       "",
       {},
       {},
       usual,
       {Message("Error occurred. File not found"),
        Failure(cannotOpenUsual + "The system cannot find the file specified.")}},
      {"the shell's folder relative to the working folder",
       {},
       "Local",
       {"Local\\Vivaldi\\User Data\\"},
       {},
       usual,
       {Message("Error occurred. File not found"),
        Failure(cannotOpenUsual + "The system cannot find the file specified.")}},
      {"the shell's folder a drive's root",
       {},
       "E:\\",
       {R"(E:\Vivaldi\User Data\)"},
       {},
       R"(E:\Vivaldi\User Data\)",
       {Profile("P")}},
      {"the shell's folder too long a path for its Local State to be read",
       {},
       R"(D:\)" + std::string(240, 'x'),
       {R"(D:\)" + std::string(240, 'x') + R"(\Vivaldi\User Data\)"},
       {},
       usual,
       {Message("Error occurred. File not found"),
        Failure(cannotOpenUsual + "The system cannot find the file specified.")}},
      {"the shell's folder on a share",
       {},
       R"(\\server\home\alice)",
       {R"(\\server\home\alice\Vivaldi\User Data\)"},
       {},
       R"(\\server\home\alice\Vivaldi\User Data\)",
       {Profile("P")}},
      {"no user name, the shell's folder readable",
       "Cannot get the name of the signed-in user. Access is denied",
       knownOther,
       {other},
       {},
       other,
       {Profile("P")}},
      {"no user name, nothing in the shell's folder",
       "Cannot get the name of the signed-in user. Access is denied",
       knownOther,
       {},
       {},
       "",
       {Failure("Cannot get the name of the signed-in user. Access is denied.")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeOs os;
    os.userNameFailure = c.userNameFailure;
    os.localAppData = c.knownFolder;
    // A code set here wins over a text stored for the same path: the denied case has both for the
    // usual folder and still expects the other one.
    os.failures = c.failures;
    // Each folder's one feed is named after the folder, its backslashes made slashes.
    const auto feedOf = [](std::string folder) {
      // Backslashes would be read as escapes inside the JSON string that the address is pasted
      // into.
      std::replace(folder.begin(), folder.end(), '\\', '/');
      return "file:" + folder;
    };
    for (const std::string& folder : c.readable) {
      os.files[folder + "Local State"] = R"({"profile":{"info_cache":{"Default":{"name":"P"}}}})";
      os.files[folder + "Default\\Preferences"] =
          R"({"vivaldi":{"rss":{"settings":[{"title":"T","url":")" + feedOf(folder) + R"("}]}}})";
    }
    Discovery d;
    Discover(os, d);
    EXPECT_EQ(d.view.shown, c.shown);
    EXPECT_EQ(d.state.UserDataDir, c.chosen);
    // Only cases that listed the profile have something to save. The empty check must come first,
    // as front() needs an element.
    if (c.shown.empty() || c.shown.front() != Profile("P")) continue;

    // Drops the entries from start-up, so the next comparison sees only what the save shows.
    d.view.shown.clear();
    d.view.profile = "P";
    RunHandler(d.view, [&] { btnSaveClick(d.state, os, d.view); });
    EXPECT_THAT(d.view.shown, ElementsAre(Message("Opml file is saved!")));
    // The address differs for each data folder, so finding it shows which folder's Preferences
    // were read.
    EXPECT_NE(os.files["C:\\work\\myFeeds.opml"].find("xmlUrl=\"" + feedOf(c.chosen) + "\""),
              std::string::npos)
        << os.files["C:\\work\\myFeeds.opml"];
  }
}

// Where the usual folder can be read, the shell's folder is never read; where the shell's folder
// is the usual one, spelt in other case as Windows may give it, it is not read a second time.
TEST(ProfileDiscovery, ReadsTheShellsFolderOnlyWhenItIsAnotherAndNeeded) {
  {
    FakeOs os;
    os.localAppData = R"(D:\Elsewhere)";
    os.files[kLocalState] = R"({"profile":{"info_cache":{}}})";
    // The two exact expectations below would notice an extra read of this folder.
    os.failures[R"(D:\Elsewhere\Vivaldi\User Data\Local State)"] = 5;
    Discovery d;
    Discover(os, d);
    EXPECT_THAT(d.view.shown, IsEmpty());
    EXPECT_EQ(os.reads, 2) << "the probe and the load of the usual folder's Local State";
  }
  {
    // No file is stored, so the usual folder fails and the shell's folder would be the next
    // candidate. It differs from the usual one only in case, which must be enough to skip it.
    FakeOs os;
    os.localAppData = R"(C:\users\Alice\APPDATA\Local)";
    Discovery d;
    Discover(os, d);
    EXPECT_EQ(d.view.shown.size(), 2U);
    EXPECT_EQ(os.reads, 2) << "the probe and the load of the usual folder's Local State";
  }
}

TEST(ProfileMap, ADuplicateFailsAndLeavesThePresentEntryAsItWas) {
  ProfileMap map;
  map.Add("Work", "Profile 1");
  EXPECT_THROW(map.Add("Work", "Profile 2"), Error);
  // EXPECT_THROW discards the exception, so a second attempt is needed to look at its text. The
  // failure box in the discovery tests shows the same text with a prefix and a full stop.
  try {
    map.Add("Work", "Profile 3");
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Duplicates not allowed");
  }
  ASSERT_NE(map.Find("Work"), nullptr);
  EXPECT_EQ(*map.Find("Work"), "Profile 1");
  EXPECT_EQ(map.Size(), 1u);
}

TEST(ProfileDiscovery, AfterADuplicateTheFirstProfileOfThatNameStillExportsItsOwnFeeds) {
  FakeOs os;
  os.files[kLocalState] =
      R"({"profile":{"info_cache":{"Default":{"name":"Me"},"Profile 1":{"name":"Me"}}}})";
  // Stops inside the open url string, and each file below adds its own address and the closing
  // brackets.
  const std::string feeds = R"({"vivaldi":{"rss":{"settings":[{"title":"T","url":")";
  os.files[std::string(kDataDir) + "Default\\Preferences"] = feeds + R"(first.example/f"}]}}})";
  os.files[std::string(kDataDir) + "Profile 1\\Preferences"] = feeds + R"(second.example/f"}]}}})";
  Discovery d;
  Discover(os, d);
  EXPECT_THAT(
      d.view.shown,
      ElementsAre(Profile("Me"), Failure("Error parsing JSON data: Duplicates not allowed.")));

  d.view.profile = "Me";
  RunHandler(d.view, [&] { btnSaveClick(d.state, os, d.view); });
  // The entries from discovery were not cleared, so only the last one belongs to the save.
  EXPECT_EQ(d.view.shown.back(), Message("Opml file is saved!"));
  EXPECT_NE(os.files["C:\\work\\myFeeds.opml"].find(R"(xmlUrl="first.example/f")"),
            std::string::npos)
      << os.files["C:\\work\\myFeeds.opml"];
}

TEST(ProfileFolder, JoinsOnlyPlainFolderNames) {
  AppState state;
  // "..x" is accepted because only the exact names "." and ".." are special. Separators and a
  // drive colon are refused, since joining such a name could lead outside the data folder.
  const std::pair<const char*, bool> folders[] = {
      {"Default", true}, {"Profile 1", true}, {"..x", true},  {"", false},   {".", false},
      {"..", false},     {"a\\b", false},     {"a/b", false}, {"C:", false}, {"..\\..", false}};
  int n = 0;
  for (const auto& [folder, plain] : folders) {
    // Add throws on a repeated name, so each folder gets its own, from p0 to p9.
    const std::string name = "p" + std::to_string(n++);
    state.ProfileDirs.Add(name, folder);
    EXPECT_EQ(IsPlainFolderName(folder), plain) << folder;
    EXPECT_EQ(ProfileFolder(state, name) != nullptr, plain) << folder;
  }
  // The explicit length keeps the zero byte. Built from a plain C string, the folder would end at
  // the byte and become the ordinary name "a", which is also why this case is not in the table
  // above.
  state.ProfileDirs.Add("nul", std::string("a\0b", 3));
  EXPECT_EQ(ProfileFolder(state, "nul"), nullptr);
  // An unknown name and a refused folder give the same null result, so a caller cannot tell them
  // apart.
  EXPECT_EQ(ProfileFolder(state, "absent"), nullptr);
}

}  // namespace
}  // namespace orbelin
