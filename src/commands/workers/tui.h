#pragma once

#include "commands/context.h"
#include "commands/workers/basic_args.h"
#include "error/result.h"

// `brv workers tui` (hidden alias `ui`): the terminal UI over the workers of
// the selected workspace.
namespace brv::commands::workers::tui {

inline constexpr const char* kNotInteractive = "The TUI requires an interactive terminal.";
inline constexpr const char* kNotInteractiveHint =
    "Run `brv workers tui` in a terminal, or use CLI subcommands (e.g. `brv workers list`) for scripted access.";

// Standard input and standard error must be terminals (standard output may
// go anywhere); then the credentials, signing in through the browser when
// there are none, the client, and the UI drawn on standard error.
Status run(Context& ctx);

}  // namespace brv::commands::workers::tui
