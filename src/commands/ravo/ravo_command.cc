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
#include "commands/ravo/views.h"

namespace brv::commands::ravo {

namespace {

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
Status check_before_sign_in(const Context&, const ViewsCommand& command) {
  const auto* properties = std::get_if<PropertiesCommand>(&command);
  if (!properties) return {};
  if (const auto* create = std::get_if<CreateViewPropertyArgs>(properties)) return validate_view_property_args(*create);
  return {};
}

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
Status run_group(Context& ctx, const RavoSession& session, const ViewsCommand& command) {
  return run_views(ctx, session.client, command);
}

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
