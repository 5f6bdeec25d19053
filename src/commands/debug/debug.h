#pragma once

#include "commands/context.h"
#include "commands/debug/debug_args.h"
#include "error/result.h"

namespace brv::commands::debug {

// `brv debug`: a Markdown report of the local set-up on standard output, in
// fixed sections: the resolved environment, config.json, the enabled
// experiments, the saved tokens of the cached workspaces (their token ID and
// space ID only), workspaces.json and the project file. Makes no request and
// changes no file; every problem is told inside its section. Fails only when
// standard output cannot be written.
Status run(Context& ctx, const Args& args);

}  // namespace brv::commands::debug
