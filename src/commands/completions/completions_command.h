#pragma once

#include "commands/context.h"
#include "commands/shared/enumerations.h"
#include "error/result.h"

// `brv completions <SHELL>`: the script that registers the program's shell
// completion, on standard output.
namespace brv::commands::completions {

// The script for `shell`, run through the completer path of the program's
// own name (see completions::completer_path): the COMPLETE script for bash,
// elvish, fish and zsh, the payload script for PowerShell.
std::string completions_script(shared::CompletionShell shell, const std::string& program_name);

// Writes the script; a failed write is "failed to write shell completions".
Status run(Context& ctx, shared::CompletionShell shell);

// The write's result as the command reports it.
Status map_completions_write_error(error::SourcePtr write_error);

}  // namespace brv::commands::completions
