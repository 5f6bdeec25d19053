#pragma once

#include <filesystem>
#include <string_view>

#include "error/result.h"

// Putting a new program in place of the running one without a moment in
// which neither exists: the new program (the whole file open as the given
// descriptor) is copied into a new file beside the target, given the
// target's permission bits, flushed to disk, checked to start and answer
// `--version` (program_check.h) and renamed over the target. Until that
// rename the old program is untouched; on any failure the new file is
// removed and the old program stays. Staged files that earlier, killed
// updates left beside the target are removed first.
namespace brv::commands::update {

// Failures: the I/O error "Cannot write to <target>; reinstall to a writable
// directory with `curl -fsSL <base> | BRV_INSTALL_DIR="$HOME/.local/bin"
// bash`" when no file can be made beside the target; the I/O error "Failed
// to install new binary" when copying, flushing or renaming fails; the user
// errors of check_new_program.
Status replace_running_binary(int new_program, const std::filesystem::path& target,
                              std::string_view release_base_url);

}  // namespace brv::commands::update
