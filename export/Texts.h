// The texts of writing the file.
#pragma once

#include <string>
#include <string_view>

namespace orbelin::texts {

inline constexpr const char* kOpmlFileIsSaved = "Opml file is saved!";

// The file cannot be made or put in place: `Cannot create file "<path>". <the system's reason>`.
inline std::string CannotCreateFile(std::string_view path, std::string_view reason) {
  return "Cannot create file \"" + std::string(path) + "\". " + std::string(reason);
}

}  // namespace orbelin::texts
