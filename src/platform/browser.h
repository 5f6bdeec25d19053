#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error/result.h"

namespace brv::platform {

struct BrowserOptions {
  // The value of $BROWSER: a colon-separated list of commands, tried in
  // order. A command is split at blanks into a program and its arguments (no
  // shell); "%s" in an argument is replaced by the URL, otherwise the URL is
  // added as the last argument. Empty or unset: "xdg-open".
  std::optional<std::string> browser;
  // The opener's environment ("NAME=value"); the parent's when not set.
  std::optional<std::vector<std::string>> env;
  // How long to wait for the opener to finish. An opener still running
  // after that (a browser started in the foreground) counts as a success
  // and is left to run.
  std::chrono::milliseconds settle_time{3000};
};

// True for an absolute http or https URL (the scheme in any letter case).
bool is_web_url(std::string_view url);

// Opens `url` in the user's browser. Only http and https URLs are opened.
// Fails with the I/O error "Failed to open browser" when the URL is refused,
// no opener can be started, or every opener exits unsuccessfully.
// The run's context fills `options.browser` from the run's environment.
Status open_browser(std::string_view url, const BrowserOptions& options);

}  // namespace brv::platform
