// The Save and start-up handlers and the general failure handler (app/Handlers.h).
#include "app/Handlers.h"

#include <string>
#include <string_view>

#include "app/Texts.h"
#include "core/Os.h"
#include "core/View.h"
#include "export/FeedExport.h"
#include "profiles/FileProbe.h"
#include "profiles/Profiles.h"
#include "profiles/Texts.h"

namespace orbelin {

// Connects the window to the profile and feed code. Start-up hands the state to profile discovery;
// a later save only reads it, to turn the chosen profile name into a folder before the export
// runs.
void FormCreate(AppState& state, Os& os, View& view) { DiscoverProfiles(state, os, view); }

void btnSaveClick(const AppState& state, Os& os, View& view) {
  // The token is only checked for being there; blanks count.
  if (view.TokenText().empty()) {
    view.ShowMessage(texts::kInputTheToken);
    return;
  }
  const std::string profile = view.ProfileText();
  if (profile.empty()) {
    view.ShowMessage(texts::kSelectTheProfile);
    return;
  }
  const std::string* folder = ProfileFolder(state, profile);
  if (folder == nullptr) {
    view.ShowMessage(texts::kProfileNotExist);
    return;
  }
  // Whatever this call returns is dropped, and unless it throws, the export follows.
  ReadTextFile(os, view, state.UserDataDir + *folder + "\\Preferences",
               texts::kPreferencesProbePrefix);
  ExportFeeds(state, os, view, profile);
}

std::string FailureText(std::string_view message) {
  std::string text(message);
  // Compares character codes, 0x2E being the full stop: "disk full" ends in 0x6C and gains one,
  // "Stop!" ends in 0x21 and does not. The cast keeps bytes above 0x7F from comparing as negative
  // where char is signed.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > 0x2E) text += '.';
  return text;
}

}  // namespace orbelin
