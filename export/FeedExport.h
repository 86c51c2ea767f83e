// Exports the feed subscriptions of one profile to "myFeeds.opml".
#pragma once

#include <string>

#include "core/Os.h"
#include "core/View.h"
#include "profiles/Profiles.h"

namespace orbelin {

// Reads the profile's "Preferences", writes every feed of its feed list to the OPML file and
// shows "Opml file is saved!". Failures are thrown for the general failure handler.
void ExportFeeds(const AppState& state, Os& os, View& view, const std::string& display_name);

}  // namespace orbelin
