#pragma once

#include "commands/context.h"
#include "commands/doctor/doctor_args.h"
#include "error/result.h"

namespace brv::commands::doctor {

// `brv doctor`: checks, in order, the version against the latest release,
// the configuration files, the project file, the environment, the default
// and resolved workspaces, the token and its structure, access to the
// workers API and the public API, and an unfinished browser login, then
// prints the report on standard error. Only reads; never fails: every
// problem is a warning in the report.
Status run(Context& ctx, const Args& args);

}  // namespace brv::commands::doctor
