// Finding the browser's profiles: the list in Local State, and the map from display name to
// folder.
#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/Error.h"
#include "core/Os.h"
#include "core/View.h"
#include "json/FileReading.h"
#include "json/JSONValue.h"
#include "json/Texts.h"
#include "json/uJSON_Helper.h"
#include "profiles/FileProbe.h"
#include "profiles/Profiles.h"
#include "profiles/Texts.h"

namespace orbelin {

void ProfileMap::Add(const std::string& name, const std::string& folder) {
  if (!folders_.try_emplace(name, folder).second) throw Error(texts::kDuplicatesNotAllowed);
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

namespace {

// The browser's data folder, from the folder of the user's local application data.
constexpr std::string_view kBrowserData = R"(Vivaldi\User Data\)";
// The file in the browser's data folder that lists its profiles.
constexpr std::string_view kLocalState = "Local State";

constexpr char AsciiLower(char c) noexcept {
  return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Windows compares paths without regard to case. Only ASCII letters are folded here: two paths
// that differ in other letters' case at worst cost one more probe of a file that failed once.
bool SameFolder(std::string_view a, std::string_view b) noexcept {
  return std::ranges::equal(a, b, [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

// A path that names its drive ("D:\") or its share ("\\server\share"): nothing of it depends on
// the working folder, which is wherever the program was started from.
bool IsFullyQualified(std::string_view path) noexcept {
  const bool drive = path.size() >= 3 && AsciiLower(path[0]) >= 'a' && AsciiLower(path[0]) <= 'z' &&
                     path[1] == ':' && path[2] == '\\';
  return drive || path.starts_with(R"(\\)");
}

// The browser's data folder under the folder where the shell keeps the user's local application
// data, when its "Local State" can be read there and it is not the folder tried already; nothing
// otherwise. Shows nothing.
std::optional<std::string> DataDirOfKnownFolder(Os& os, std::string_view tried) {
  std::string folder = os.LocalAppDataFolder();
  if (!IsFullyQualified(folder)) return std::nullopt;
  if (folder.back() != '\\') folder += '\\';
  std::string dir = folder + std::string(kBrowserData);
  if (SameFolder(dir, tried)) return std::nullopt;
  try {
    if (ProbeTextFile(os, dir + std::string(kLocalState))) return std::nullopt;
  } catch (const Error&) {
    return std::nullopt;  // a path too long to be read holds no file either
  }
  return dir;
}

// Sets UserDataDir to the folder whose "Local State" is to be read, and probes that file. The
// folder is the one under "C:\Users\<name>", where the browser's data is as a rule. Where its
// "Local State" cannot be read, the user's profile folder may have another name (an account
// renamed, a domain account beside a local one of the same name) or lie on another drive; the
// shell knows where, and its folder is taken when "Local State" can be read there. Only when
// neither can be read is the first folder's failure shown, and kept as UserDataDir.
void FindUserDataDir(AppState& state, Os& os, View& view) {
  std::string name;
  try {
    name = os.GetCurrentUserName();
  } catch (const Error&) {
    // With no name there is no first folder; the shell's may still be there.
    if (auto dir = DataDirOfKnownFolder(os, {})) {
      state.UserDataDir = std::move(*dir);
      return;
    }
    throw;
  }
  state.UserDataDir = R"(C:\Users\)" + name + R"(\AppData\Local\)" + std::string(kBrowserData);
  const auto failure = ProbeTextFile(os, state.UserDataDir + std::string(kLocalState));
  if (!failure) return;
  if (auto dir = DataDirOfKnownFolder(os, state.UserDataDir)) {
    state.UserDataDir = std::move(*dir);
    return;
  }
  ShowProbeFailure(view, texts::kLocalStateProbePrefix, *failure);
}

}  // namespace

void DiscoverProfiles(AppState& state, Os& os, View& view) {
  FindUserDataDir(state, os, view);
  const std::string local_state = state.UserDataDir + std::string(kLocalState);
  const JsonDocument document = LoadJSONFile(os, local_state);
  const JSONValue top = AsObject(document.Root());
  if (!top) return;  // not a JSON document: nothing to list, nothing to say

  try {
    const JSONValue info = JSONGetObject(JSONGetObject(top, "profile"), "info_cache");
    state.ProfileDirs = ProfileMap();
    if (!info) {
      throw Error(texts::kNoProfileList);
    }
    for (const auto member : info.Members()) {
      const std::string folder(member.Name());
      const JSONValue entry = member.Value();
      if (!entry.IsObject()) throw Error(texts::kInvalidClassTypecast);
      const std::string name = JSONGetString(entry, "name");
      state.ProfileDirs.Add(name, folder);
      view.AddProfile(name);
    }
  } catch (const std::exception& e) {
    throw Error(texts::kErrorParsingJsonData + std::string(e.what()));
  }
}

}  // namespace orbelin
