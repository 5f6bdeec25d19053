#pragma once

#include "api/api_client.h"
#include "commands/context.h"
#include "commands/ravo/columns_args.h"
#include "error/result.h"

// `brv ravo columns`: create, update, delete, optimize and unoptimize.
namespace brv::commands::ravo {

// The checks of `columns create` that need no service, in order: two usage
// errors (exit code 2), then API errors (exit code 5). The entry runs them
// before sign-in; the command runs them again.
Status validate_column_create_args(const CreateColumnArgs& args);

// For a failure in transport or an HTTP status from 500 to 599 (the change
// may or may not have been made), the hint becomes "The outcome is unknown.
// Run `brv ravo tables get <table>` before retrying."; others pass unchanged.
CliError add_outcome_hint(CliError error, std::string_view table_id);

}  // namespace brv::commands::ravo
