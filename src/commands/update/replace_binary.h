#pragma once

#include <filesystem>
#include <string_view>

#include "error/result.h"

// Putting a new program in place of the running one without a moment in
// which neither exists. The new program (the whole file open as the given
// descriptor) is staged in a directory of its own made beside the target
// (platform::StagingDirectory, prefix kUpdateStagingPrefix, the program in
// its content folder): copied into it, given the target's permission bits,
// flushed to disk, checked to start and answer `--version`
// (program_check.h), then renamed over the target. That rename is the only
// thing that ever leaves the staging directory; until it the old program is
// untouched, and on any failure the staging directory goes with everything
// in it and the old program stays.
//
// However the update ends, the target runs as the old program or the new
// one. SIGINT, SIGTERM, SIGHUP and SIGQUIT remove the staging directory;
// one that a killed update left (carrying brv's mark, its lock free) is
// swept by the next update. Nothing beside the target is removed for its
// name alone.
namespace brv::commands::update {

// The name prefix of the staging directories beside the installed program.
inline constexpr std::string_view kUpdateStagingPrefix = ".brv-update-";

// Failures: the I/O error "Cannot write to <target>; reinstall to a writable
// directory with `curl -fsSL <base> | BRV_INSTALL_DIR="$HOME/.local/bin"
// bash`", with the system's reason, when the target's folder takes no
// staging directory (EACCES, EPERM, EROFS, ENAMETOOLONG, ENOENT, ENOTDIR);
// the I/O error "Failed to
// install new binary" when it cannot be made otherwise, or copying,
// flushing or renaming fails; the user errors of
// check_new_program.
Status replace_running_binary(int new_program, const std::filesystem::path& target,
                              std::string_view release_base_url);

}  // namespace brv::commands::update
