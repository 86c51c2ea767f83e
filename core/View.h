// What the program's behaviour needs from its window. The Win32 window implements it; tests use a
// recorder that keeps every box in order.
#pragma once

#include <string>

namespace orbelin {

class View {
 public:
  View() = default;
  View(const View&) = delete;
  View& operator=(const View&) = delete;
  View(View&&) = delete;
  View& operator=(View&&) = delete;
  virtual ~View() = default;

  // A modal message box with the text unchanged; returns when the user closes it.
  virtual void ShowMessage(const std::string& text) = 0;

  // The general failure handler's box (stop icon). text is final: FailureText already applied.
  virtual void ShowFailure(const std::string& text) = 0;

  // Appends a display name to the profile list.
  virtual void AddProfile(const std::string& name) = 0;

  // The whole text of the token box, blanks included.
  [[nodiscard]] virtual std::string TokenText() const = 0;

  // The text of the selected profile, or empty text while none is selected.
  [[nodiscard]] virtual std::string ProfileText() const = 0;
};

}  // namespace orbelin
