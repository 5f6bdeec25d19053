#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands/context_fwd.h"
#include "error/result.h"
#include "platform/unique_fd.h"

namespace brv::commands::files {

// Standard input copied to a temporary file that has no name (nothing is
// left behind however the run ends), with its first bytes kept for content
// detection.
struct StagedUpload {
  platform::UniqueFd file;  // every byte read, open for reading and writing
  std::string leading;      // the first bytes, at most 8,192
  std::uint64_t size = 0;   // bytes read, at least 1
};

// Refuses a terminal on standard input, then copies it to the staged file
// in blocks of 8 KiB; refuses an empty input.
Result<StagedUpload> stage_stdin_upload(Context& ctx);

// The name of the file redirected into descriptor `fd` as the descriptor
// links (/proc/self/fd/N, then /dev/fd/N) tell it: their target's last
// component when it is valid UTF-8, not empty, not "stdin", free of ":" and
// not enclosed in "[...]". None for a pipe or a terminal.
std::optional<std::string> stdin_file_name(int fd);

}  // namespace brv::commands::files
