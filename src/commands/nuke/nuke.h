#pragma once

#include <filesystem>

#include "commands/context.h"
#include "commands/nuke/nuke_args.h"
#include "error/result.h"

// `nuke`: removes what brv keeps about the user.
namespace brv::commands::nuke {

inline constexpr const char* kNukeQuestion = "Remove all Brivel CLI data (keychain tokens, config, workspace cache)?";

// Removes `path`; a file that does not exist is no error. Any other failure
// is the I/O error "Failed to remove <path>" with the system error.
Status remove_file_if_exists(const std::filesystem::path& path);

// Without --yes asks kNukeQuestion (default no) when standard input and
// standard error are terminals, and refuses without a terminal. Then deletes
// the saved token of every workspace in workspaces.json (all environments),
// removes config.json, workspaces.json and auth.json from the configuration
// directory and pending-login.json from the cache directory, and prints
// "All Brivel CLI data removed". The first failure ends it; what was removed
// stays removed, and running it again finishes the job.
Status run(Context& ctx, const Args& args);

}  // namespace brv::commands::nuke
