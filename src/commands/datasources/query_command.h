#pragma once

#include "commands/context.h"
#include "commands/datasources/datasources_args.h"
#include "error/result.h"

// `brv datasources query <ID_OR_URL>`: the pages of one data source.
namespace brv::commands::datasources {

Status run_query(Context& ctx, const QueryArgs& args);

}  // namespace brv::commands::datasources
