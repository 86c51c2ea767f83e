// Finding the browser's profiles: the list in Local State, and the map from display name to
// folder.
#include <exception>
#include <string>
#include <string_view>

#include "core/Error.h"
#include "core/Os.h"
#include "core/View.h"
#include "json/FileReading.h"
#include "profiles/FileProbe.h"
#include "json/JSONValue.h"
#include "json/uJSON_Helper.h"
#include "profiles/Profiles.h"

namespace orbelin {

void ProfileMap::Add(const std::string& name, const std::string& folder) {
  if (!folders_.try_emplace(name, folder).second) throw Error("Duplicates not allowed");
}

const std::string* ProfileMap::Find(std::string_view name) const {
  const auto found = folders_.find(name);
  return found == folders_.end() ? nullptr : &found->second;
}

bool IsPlainFolderName(std::string_view folder) noexcept {
  if (folder.empty() || folder == "." || folder == "..") return false;
  return folder.find_first_of(std::string_view("\\/:\0", 4)) == std::string_view::npos;
}

const std::string* ProfileFolder(const AppState& state, std::string_view display_name) {
  const std::string* folder = state.ProfileDirs.Find(display_name);
  // A folder name that could climb out of the data folder or name another drive is never joined
  // into a path: such a profile is treated as one that does not exist.
  return folder != nullptr && IsPlainFolderName(*folder) ? folder : nullptr;
}

void DiscoverProfiles(AppState& state, Os& os, View& view) {
  state.UserDataDir =
      R"(C:\Users\)" + os.GetCurrentUserName() + R"(\AppData\Local\Vivaldi\User Data\)";
  const std::string local_state = state.UserDataDir + "Local State";
  ReadTextFile(os, view, local_state, "Error occurred. ");
  const JSONDocument document = LoadJSONFile(os, local_state);
  const JSONValue top = AsObject(document.Root());
  if (!top) return;  // not a JSON document: nothing to list, nothing to say

  try {
    const JSONValue info = JSONGetObject(JSONGetObject(top, "profile"), "info_cache");
    state.ProfileDirs = ProfileMap();
    if (!info) {
      throw Error(R"(the profile list is missing or is not an object ("profile" > "info_cache"))");
    }
    for (const auto member : info.Members()) {
      const std::string folder(member.Name());
      const JSONValue entry = member.Value();
      if (!entry.IsObject()) throw Error("Invalid class typecast");
      const std::string name = JSONGetString(entry, "name");
      state.ProfileDirs.Add(name, folder);
      view.AddProfile(name);
    }
  } catch (const std::exception& e) {
    throw Error(std::string("Error parsing JSON data: ") + e.what());
  }
}

}  // namespace orbelin
