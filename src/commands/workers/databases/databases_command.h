#pragma once

// `brv workers databases`: the databases a worker declares in its manifest
// and how they are bound to databases of the workspace.
//
// Every subcommand checks the project file's environment, then resolves the
// worker ID, then the credentials; `attach` and `detach` may resolve a database link to its
// data source and ask for confirmation before the client is built.

#include <string>
#include <string_view>
#include <vector>

#include "commands/context.h"
#include "commands/workers/databases_args.h"
#include "error/result.h"
#include "records/capabilities/database.h"

namespace brv::commands::workers::databases {

namespace list {
// KEY (at least 3 wide), TYPE (7, or 8 with an attached one) and DATABASE
// ("(not attached)" or "<base>/ds/<id>"), byte-padded.
std::string databases_table(const std::vector<records::DatabaseDeclaration>& databases, std::string_view base_url);
}  // namespace list

namespace attach {
// The overwrite warning and its explanation; then the prompt on a terminal,
// or the refusal (hint: --yes) without one.
Result<bool> confirm_attach(Context& ctx, std::string_view database_key, std::string_view data_source_id,
                            std::string_view worker_id);
// An API error without a hint gets one for a 404 (the database is not in
// this workspace) and for a 409 "modified while attaching" (run again).
CliError hint_attach_error(CliError error, std::string_view data_source_id);
}  // namespace attach

namespace detach {
// The prompt on a terminal, or the refusal (hint: --yes) without one.
Result<bool> confirm_detach(Context& ctx, std::string_view label, std::string_view worker_id);
// A 409 whose message holds "DynamoConditionalCheckError" gets the
// "binding changed" hint in place of any other.
CliError hint_detach_error(CliError error);
}  // namespace detach

}  // namespace brv::commands::workers::databases
