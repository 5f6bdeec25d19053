#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "commands/context.h"
#include "error/result.h"

// The release check shared by `update` and the daily update notice: the
// version of the latest release, read from the release host.
namespace brv::commands::shared {

inline constexpr char kLatestVersionPath[] = "/latest.txt";
// The time limit of the release check's own client.
inline constexpr std::chrono::seconds kLatestVersionTimeout{5};

// GET `release_base_url` + kLatestVersionPath on a client of its own with a
// 5-second limit, untraced, without a token. Errors: the network error
// "Failed to check for updates", the API error "Failed to check for updates:
// <status> <body>" (the body made safe for a terminal), the network error
// "Failed to read update response", and the API error "Failed to check for
// updates: the release host answered with no version" when the text is not
// a release version (is_release_version): it is never shown nor used.
Result<std::string> fetch_latest_version(const Context& ctx, std::string_view release_base_url);

// Whether `version` is an optional "v", then MAJOR.MINOR.PATCH (decimal
// digits each), then an optional "-" and pre-release of ASCII letters,
// digits, dots and hyphens.
bool is_release_version(std::string_view version);

// The version in a release file: the text without Unicode white space at
// either end, then without every leading "v".
std::string version_from_release_text(std::string_view text);

}  // namespace brv::commands::shared
