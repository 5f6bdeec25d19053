#pragma once

#include "commands/context_fwd.h"
#include "commands/files/files_tree.h"

// `brv files <subcommand>`: the chosen subcommand's run, found beside its
// record (commands/run_leaf.h).
namespace brv::commands::files {

Status run_files_command(Context& ctx, const FilesCommand& command);

}  // namespace brv::commands::files
