#include "commands/datasources/datasources_command.h"

#include <variant>

#include "commands/datasources/query_command.h"
#include "commands/datasources/ravo_tools.h"
#include "commands/datasources/resolve_command.h"

namespace brv::commands::datasources {
namespace {

Status run_flow(Context& ctx, const QueryArgs& args) { return run_query(ctx, args); }
Status run_flow(Context& ctx, const ResolveArgs& args) { return run_resolve(ctx, args); }
Status run_flow(Context& ctx, const CreateFromRavoArgs& args) { return run_create_from_ravo(ctx, args); }
Status run_flow(Context& ctx, const SubsetsArgs& args) { return run_list_subsets(ctx, args.list); }

}  // namespace

Status run(Context& ctx, const DatasourcesCommand& command) {
  return std::visit([&ctx](const auto& args) { return run_flow(ctx, args); }, command);
}

}  // namespace brv::commands::datasources
