// A file's content held in memory of its own, for tests that hand the reader bytes directly.
#pragma once

#include <string>
#include <utility>

#include "core/Os.h"

namespace orbelin {

class StringContent final : public FileContent {
 public:
  explicit StringContent(std::string bytes) : bytes_(std::move(bytes)) {
    SetBytes(bytes_.data(), bytes_.size());
  }

 private:
  std::string bytes_;
};

}  // namespace orbelin
