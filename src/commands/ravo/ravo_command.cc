#include "commands/ravo/ravo_command.h"

#include <optional>
#include <string>
#include <variant>

#include "config/session.h"
#include "commands/ravo/columns.h"
#include "commands/ravo/ravo_caches.h"
#include "commands/ravo/ravo_session.h"
#include "commands/ravo/rows.h"
#include "commands/ravo/status.h"
#include "commands/ravo/table_declaration_file.h"
#include "commands/ravo/tables.h"

namespace brv::commands::ravo {

namespace {

// A command whose module is not in this build yet fails before sign-in.
CliError not_built_yet(const Context& ctx) {
  return CliError::message("`" + ctx.command_path() + "` is not built yet");
}

// The checks of each group before sign-in.
Status check_before_sign_in(const Context&, const StatusArgs&) { return {}; }
Status check_before_sign_in(const Context&, const TablesCommand& command) {
  return prevalidate_table_declaration(command);
}
Status check_before_sign_in(const Context&, const ColumnsCommand& command) {
  if (const auto* create = std::get_if<CreateColumnArgs>(&command)) return validate_column_create_args(*create);
  return {};
}
Status check_before_sign_in(const Context&, const RowsCommand&) { return {}; }
Status check_before_sign_in(const Context& ctx, const ViewsCommand&) { return not_built_yet(ctx); }

Status run_group(Context& ctx, const RavoSession& session, const StatusArgs& args) {
  return run_status(ctx, session.client, args);
}
Status run_group(Context& ctx, const RavoSession& session, const TablesCommand& command) {
  return run_tables(ctx, session, command);
}
Status run_group(Context& ctx, const RavoSession& session, const ColumnsCommand& command) {
  // The related collection is copied before the run; the cache gains it only
  // after a successful create.
  std::optional<std::string> related;
  if (const auto* create = std::get_if<CreateColumnArgs>(&command)) related = create->related_collection_id;
  BRV_TRY_STATUS(run_columns(ctx, session.client, command));
  if (related) cache_ravo_related_collection(ctx.env(), session.environment, session.workspace_id, *related);
  return {};
}
Status run_group(Context& ctx, const RavoSession& session, const RowsCommand& command) {
  return run_rows(ctx, session.client, command);
}
Status run_group(Context& ctx, const RavoSession&, const ViewsCommand&) { return not_built_yet(ctx); }

}  // namespace

Status run(Context& ctx, const RavoCommand& command) {
  BRV_TRY_STATUS(std::visit([&ctx](const auto& group) { return check_before_sign_in(ctx, group); }, command));
  const config::RunContext& run = ctx.run_context();
  BRV_TRY(config::ApiSession api_session, config::resolve_api_session(ctx.env(), ctx.credentials(), run.environment,
                                                                      run.project_file, std::nullopt));
  std::string workspace_id = api_session.workspace_id;
  RavoSession session{brv::api::new_api_client(std::move(api_session), ctx.http(), ctx.tracer()),
                      std::move(workspace_id), run.environment};
  return std::visit([&](const auto& group) { return run_group(ctx, session, group); }, command);
}

}  // namespace brv::commands::ravo
