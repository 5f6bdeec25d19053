#include "commands/datasources/query_command.h"

#include "error/cli_error.h"

namespace brv::commands::datasources {

Status run_query(Context& ctx, const QueryArgs&) {
  (void)ctx.run_context();
  return CliError::message("`" + ctx.command_path() + "` is not built yet");
}

}  // namespace brv::commands::datasources
