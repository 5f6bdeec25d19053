#pragma once

#include "commands/context.h"
#include "commands/datasources/datasources_args.h"
#include "error/result.h"

// `brv datasources`: runs the flow of the chosen subcommand.
namespace brv::commands::datasources {

Status run(Context& ctx, const DatasourcesCommand& command);

}  // namespace brv::commands::datasources
