/*
 * Drives the save command from the token and profile in the view to the OPML file, and checks how
 * failures become text in a box. The fixture holds application state, a fake file system and a
 * recording view. Save sets the inputs, runs btnSaveClick inside RunHandler and returns what was
 * shown. The fake's files and failures persist between calls within a test, which lets a second
 * save meet the output of the first. The closing tests take FailureText and RunHandler by
 * themselves.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Handlers.h"
#include "core/Error.h"
#include "support/Expected.h"
#include "support/Fakes.h"

namespace orbelin {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace orbelin::fakes;

constexpr const char* kPreferences = "C:\\Data\\Profile 1\\Preferences";
constexpr const char* kOutput = "C:\\work\\myFeeds.opml";

class SaveCommand : public ::testing::Test {
 protected:
  // The empty name is registered on purpose: an empty selection must be refused by its own check,
  // since a lookup would find "Profile 2". "Escape" is registered too, but its directory climbs
  // out of the user data folder.
  SaveCommand() {
    state.UserDataDir = "C:\\Data\\";
    state.ProfileDirs.Add("Work", "Profile 1");
    state.ProfileDirs.Add("", "Profile 2");
    state.ProfileDirs.Add("Escape", "..\\..");
    os.files[kPreferences] = R"({"vivaldi":{"rss":{"settings":[{"title":"A","url":"a/b"}]}}})";
  }

  std::vector<Shown> Save(const std::string& token, const std::string& profile) {
    // Cleared first, so the result holds just the boxes of this call.
    view.shown.clear();
    view.token = token;
    view.profile = profile;
    RunHandler(view, [&] { btnSaveClick(state, os, view); });
    return view.shown;
  }

  AppState state;
  FakeOs os;
  RecordingView view;
};

TEST_F(SaveCommand, ChecksTheInputsInOrderBeforeReadingAnything) {
  struct Case {
    const char* token;
    const char* profile;
    const char* message;
  };
  // The first row lacks both inputs and must complain about the token, which fixes the order of
  // the checks. "work" differs from "Work" only in case and must not match.
  const Case cases[] = {
      {"", "", "Input the token."},
      {"", "Work", "Input the token."},
      {"ABC", "", "Select the profile of your Feeds."},
      {"ABC", "Nobody", "The selected profile is not exist."},
      {"ABC", "work", "The selected profile is not exist."},
      {"ABC", "Escape", "The selected profile is not exist."},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(Save(c.token, c.profile), ElementsAre(Message(c.message)))
        << "token \"" << c.token << "\", profile \"" << c.profile << "\"";
  }
  EXPECT_EQ(os.reads, 0);
  EXPECT_FALSE(os.files.contains(kOutput));
}

TEST_F(SaveCommand, AcceptsABlankTokenAndExports) {
  // Only an empty token is refused; blanks count as input.
  EXPECT_THAT(Save("   ", "Work"), ElementsAre(Message("Opml file is saved!")));
  EXPECT_EQ(os.files[kOutput], expected::Opml({expected::Outline("A", "http://a", "a/b")}));
}

TEST_F(SaveCommand, AMissingPreferencesGivesTheProbeMessageThenTheOpenFailure) {
  os.files.erase(kPreferences);
  // Two boxes appear because the probe reports its failure and returns, so the command goes on to
  // the export, which then fails to open the same file.
  EXPECT_THAT(Save("ABC", "Work"),
              ElementsAre(Message("Error occurred.File not found"),
                          Failure("Cannot open file \"C:\\Data\\Profile 1\\Preferences\". The "
                                  "system cannot find the file specified.")));
  EXPECT_FALSE(os.files.contains(kOutput));
}

TEST_F(SaveCommand, SavingTwiceReplacesTheFile) {
  EXPECT_THAT(Save("ABC", "Work"), ElementsAre(Message("Opml file is saved!")));
  // An empty list makes the second output shorter than the first, so leftovers of the first would
  // show.
  os.files[kPreferences] = R"({"vivaldi":{"rss":{"settings":[]}}})";
  EXPECT_THAT(Save("ABC", "Work"), ElementsAre(Message("Opml file is saved!")));
  EXPECT_EQ(os.files[kOutput], expected::Opml({}));
}

TEST_F(SaveCommand, AFailedWriteIsShownInTheFailureBox) {
  os.failures[kOutput] = 5;
  EXPECT_THAT(
      Save("ABC", "Work"),
      ElementsAre(Failure("Cannot create file \"C:\\work\\myFeeds.opml\". Access is denied.")));
}

TEST_F(SaveCommand, AFailedWriteIsAStreamWriteErrorAndKeepsTheEarlierFile) {
  using Step = FakeOs::Step;
  const std::string cannotCreate =
      "Cannot create file \"C:\\work\\myFeeds.opml\". There is not enough space on the disk.";
  struct Case {
    const char* label;
    FakeOs::StepFailure failure;
    std::string shown;
  };
  // Failures to create the file or put it in place name the path, while those in between give the
  // stream text. A write that stores nothing has code 0, no system error, and must still count as
  // a failure.
  const std::vector<Case> cases = {
      {"create", {Step::kCreate, 112}, cannotCreate},
      {"write", {Step::kWrite, 112}, "Stream write error."},
      {"write that stores nothing", {Step::kWrite, 0}, "Stream write error."},
      {"flush", {Step::kFlush, 112}, "Stream write error."},
      {"close", {Step::kClose, 112}, "Stream write error."},
      {"put in place", {Step::kPlace, 112}, cannotCreate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Restored for each case, so the check below shows that a failure at that step left the old
    // content whole.
    os.files[kOutput] = "earlier";
    os.replaceFailure = c.failure;
    EXPECT_THAT(Save("ABC", "Work"), ElementsAre(Failure(c.shown)));
    EXPECT_EQ(os.files[kOutput], "earlier");
  }
}

TEST(FailureText, AddsAFullStopOnlyAfterCharactersBeyondTheFullStop) {
  // The last character decides, by its code: "/" (0x2F) lies just above "." (0x2E) and gets a full
  // stop, "-" (0x2D) lies below and doesn't. The final byte of "café" is 0xA9, which must compare
  // as unsigned; as a negative char it would fall below. Empty text stays empty.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"Invalid class typecast", "Invalid class typecast."},
      {"Ends in a digit 9", "Ends in a digit 9."},
      {"Already.", "Already."},
      {"(see above)", "(see above)"},
      {"quoted \"x\"", "quoted \"x\""},
      {"Wow!", "Wow!"},
      {"minus-", "minus-"},
      {"slash/", "slash/."},
      {"trailing blank ", "trailing blank "},
      {"line\n", "line\n"},
      {"caf\xC3\xA9", "caf\xC3\xA9."},
  };
  for (const auto& [message, shown] : cases) EXPECT_EQ(FailureText(message), shown) << message;
}

TEST(RunHandler, ShowsAnyFailureAndReturns) {
  RecordingView view;
  RunHandler(view, [] { throw Error("Duplicates not allowed"); });
  RunHandler(view, [] { throw std::runtime_error("Stream write error"); });
  // A thrown int carries no text, so a fixed message stands in for it. The handler after it
  // succeeds and adds no box.
  RunHandler(view, [] { throw 42; });
  RunHandler(view, [] {});
  EXPECT_THAT(view.shown,
              ElementsAre(Failure("Duplicates not allowed."), Failure("Stream write error."),
                          Failure("Unexpected failure.")));
}

}  // namespace
}  // namespace orbelin
