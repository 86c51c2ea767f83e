// The window's two handlers and the general failure handler, in plain C++ so that they run the same
// under the real window and under tests.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "app/Texts.h"
#include "core/Os.h"
#include "core/View.h"
#include "profiles/Profiles.h"

namespace orbelin {

// The handlers are named after their control and event, as the window's handlers are known wherever
// the program is described; the names are kept on purpose: do not rename them.

// Runs while the main window is created: profile discovery.
void FormCreate(AppState& state, Os& os, View& view);

// The "Save the Feeds" button.
// NOLINTNEXTLINE(readability-identifier-naming)
void btnSaveClick(const AppState& state, Os& os, View& view);

// A failure's message as the failure box shows it: a full stop is added unless the message is
// empty or already ends in a control character, a blank or one of "!" to ".".
std::string FailureText(std::string_view message);

// Runs a handler. A failure it does not catch ends the handler, never the program: it is shown in
// the failure box and the program goes on.
template <class Handler>
void RunHandler(View& view, Handler&& handler) noexcept {
  try {
    try {
      std::forward<Handler>(handler)();
    } catch (const std::exception& e) {
      view.ShowFailure(FailureText(e.what()));
    } catch (...) {
      view.ShowFailure(FailureText(texts::kUnexpectedFailure));
    }
  } catch (...) {  // NOLINT(bugprone-empty-catch): nothing is left to report with
    // The box itself failed (no memory left): there is no one left to tell.
  }
}

}  // namespace orbelin
