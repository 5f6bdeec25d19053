#pragma once

#include <string_view>

#include "commands/context.h"
#include "commands/datasources/datasources_args.h"
#include "error/cli_error.h"
#include "error/result.h"

// `brv datasources resolve <ID>`: the data sources of one database, with
// their IDs and names, so that the user can pick the one to query.
namespace brv::commands::datasources {

// An API error with status 404 and no hint is reworded to say that `id`
// names no database (and may be a data source to query directly); its kind,
// status and exit code stay. Every other error is returned unchanged.
CliError explain_missing_database(CliError error, std::string_view id);

// Lists the database's data sources and prints them in the output mode. A
// database without data sources is no error.
Status run(Context& ctx, const ResolveArgs& args);

}  // namespace brv::commands::datasources
