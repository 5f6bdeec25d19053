#pragma once

#include <filesystem>
#include <optional>

#include "commands/context.h"
#include "commands/shared/output_mode_args.h"
#include "error/result.h"

// `brv update`: reports the latest release and, on a terminal, installs it
// over the running program.
//
//   --json   {"current_version", "latest_version", "update_available"}, never installs
//   --plain  "<current>\t<latest>\t<true|false>", never installs (also when
//            standard output is not a terminal)
//   table    "Already up to date", or the installation: the archive (into a
//            nameless temporary file) and its checksum downloaded together,
//            the SHA-256 checked, the program taken out of the archive into
//            another nameless file, staged beside the running one and
//            renamed over it (replace_binary.h)
//   --force  installs the latest release even when it is not newer
//
// Every successful end stamps cache.json with the time of the check and,
// when a newer version was reported, records it as announced. A copy
// installed through a Node package manager is refused with instructions.
namespace brv::commands::update {

// Where the running program lives; failure: the I/O error "Failed to
// determine current executable path".
Result<std::filesystem::path> current_executable_path();

Status run(Context& ctx, const shared::UpdateArgs& args);

}  // namespace brv::commands::update
