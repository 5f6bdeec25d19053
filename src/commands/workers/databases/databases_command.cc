/*
 * Dispatches a parsed databases command by visiting the variant and calling the run overload that
 * matches the Args type it holds.
 */
#include "commands/workers/databases/databases_command.h"

#include <variant>

namespace brv::commands::workers::databases {

Status run_databases_command(Context& ctx, const DatabasesCommand& command) {
  return std::visit([&ctx](const auto& args) { return run(ctx, args); }, command);
}

}  // namespace brv::commands::workers::databases
