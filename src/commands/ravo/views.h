#pragma once

#include <string_view>

#include "api/api_client.h"
#include "commands/context.h"
#include "commands/ravo/views_args.h"
#include "error/result.h"

// `brv ravo views`: list, get, properties, joins and detach-data-source.
namespace brv::commands::ravo {

// The relation rule of `views properties create`: a relation type needs
// --related-collection-id and no other type takes it (usage errors, exit
// code 2). The entry runs it before sign-in; the command runs it again.
Status validate_view_property_args(const CreateViewPropertyArgs& args);

// For a failure in transport or an HTTP status from 500 to 599 (the change
// may or may not have been made), the hint becomes "The outcome is unknown.
// Run `<command>` before retrying."; others pass unchanged.
CliError add_view_outcome_hint(CliError error, std::string_view command);

// The same uncertainty for a detach: the hint names the detach to run again.
CliError add_detach_retry_hint(CliError error, std::string_view view_id);

}  // namespace brv::commands::ravo
