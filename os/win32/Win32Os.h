// The real system behind Os: files, full paths, error texts, the user name and the user's local
// application-data folder through Win32.
// Everything crosses this boundary as UTF-8 and becomes UTF-16 only for the W calls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/Os.h"

namespace orbelin {

class Win32Os final : public Os {
 public:
  Win32Os() = default;

  std::unique_ptr<FileContent> ReadFile(const std::string& path) override;
  void ReadThrough(const std::string& path) override;
  void ReplaceFile(const std::string& path, std::string_view bytes) override;
  std::string FullPath(const std::string& path) override;
  std::string SystemErrorText(std::uint32_t code) override;
  std::string GetCurrentUserName() override;
  std::string LocalAppDataFolder() override;
};

}  // namespace orbelin
