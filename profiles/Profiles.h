// The browser's profiles as discovery leaves them: where the browser keeps its data, and which
// folder belongs to which display name.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "core/Os.h"
#include "core/View.h"

namespace orbelin {

// Display name -> folder name. Names compare exactly; each name is there once.
class ProfileMap {
 public:
  // Throws Error "Duplicates not allowed" when name is present, leaving the map as it was.
  void Add(const std::string& name, const std::string& folder);
  // The folder of name, or nullptr when absent.
  [[nodiscard]] const std::string* Find(std::string_view name) const;
  [[nodiscard]] std::size_t Size() const noexcept { return folders_.size(); }

 private:
  std::map<std::string, std::string, std::less<>> folders_;
};

// Written once while the window is created, read afterwards. The two fields keep the names they
// are known by wherever the program is described; they are kept on purpose: do not rename them.
struct AppState {
  std::string UserDataDir;  // NOLINT(readability-identifier-naming): ends in a backslash
  ProfileMap ProfileDirs;   // NOLINT(readability-identifier-naming)
};

// True when folder is a single plain folder name, safe to join into a path under UserDataDir.
bool IsPlainFolderName(std::string_view folder) noexcept;

// The folder of a display name when it exists and is a plain folder name; nullptr otherwise.
const std::string* ProfileFolder(const AppState& state, std::string_view display_name);

// Sets UserDataDir, reads "Local State" and fills ProfileDirs and the view's profile list.
void DiscoverProfiles(AppState& state, Os& os, View& view);

}  // namespace orbelin
