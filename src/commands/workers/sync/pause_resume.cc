// `brv workers sync pause` and `resume`: switch a sync capability's
// disabled flag so its schedule stops or starts again.

#include "commands/workers/sync_args.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "api/endpoint_calls.h"
#include "commands/shared/workers_prologue.h"
#include "commands/workers/sync/sync_lookups.h"
#include "commands/workers/sync/sync_output.h"
#include "output/json_print.h"
#include "output/style.h"

namespace brv::commands::workers::sync {
namespace {

// The capability type sent with every disable switch in this file, so pause and resume only ever
// act on a capability of type "sync".
constexpr std::string_view kCapabilityType = "sync";
// Shared by the JSON writes of both commands, so a serialization failure reads the same for pause
// and resume.
constexpr std::string_view kSerializeFailed = "Failed to serialize response";

// Carries the resolved worker ID and the session client out of the switch, so resume can make its
// database link request with the same session; pause drops it.
struct Switched {
  std::string worker_id;
  api::ApiClient client;
};

// The common opening, then the disabled flag of the capability `key`.
Result<Switched> switch_disabled(Context& ctx, const std::optional<std::string>& worker_arg, const std::string& key,
                                 bool disabled) {
  // Steps run in order (worker ID, then session client, then the switch request), and the first
  // failure returns its error, so no request is made unless both lookups succeed.
  BRV_TRY(std::string worker_id, shared::resolve_worker_id(ctx, worker_arg));
  BRV_TRY(api::ApiClient client, shared::session_client(ctx));
  BRV_TRY_STATUS(api::set_capability_disabled(client, worker_id, key, kCapabilityType, disabled));
  return Switched{std::move(worker_id), std::move(client)};
}

}  // namespace

namespace pause {

// Output is written only after the switch request has succeeded, so a failed pause prints nothing
// to standard output.
Status run(Context& ctx, const Args& args) {
  BRV_TRY_STATUS(shared::check_workers_environment(ctx));
  BRV_TRY_STATUS(switch_disabled(ctx, args.worker_id, args.key, true));

  // JSON and Plain return straight after writing to standard output and never show the success
  // message; only Table breaks out to print it.
  switch (ctx.output_mode(args.output)) {
    case output::OutputMode::Json: {
      output::StdoutLock out = ctx.lock_stdout();
      return output::write_json_pretty(out, nlohmann::json{{"key", args.key}, {"paused", true}}, kSerializeFailed);
    }
    case output::OutputMode::Plain:
      return ctx.write_stdout(args.key + "\n");
    case output::OutputMode::Table:
      break;
  }
  ctx.success(fmt::format("Paused sync '{}'", args.key));
  return {};
}

}  // namespace pause

namespace resume {

Status run(Context& ctx, const Args& args) {
  BRV_TRY_STATUS(shared::check_workers_environment(ctx));
  BRV_TRY(Switched opened, switch_disabled(ctx, args.worker_id, args.key, false));
  // The lookup runs only after the switch has succeeded; with no link found, JSON gets a null
  // "databaseLink" and the table form prints no database line.
  const std::optional<std::string> link =
      find_sync_database_link(opened.client, opened.client.base_url, opened.worker_id, args.key);

  switch (ctx.output_mode(args.output)) {
    case output::OutputMode::Json: {
      const nlohmann::json result{
          {"databaseLink", link ? nlohmann::json(*link) : nlohmann::json(nullptr)},
          {"key", args.key},
          {"paused", false}};
      output::StdoutLock out = ctx.lock_stdout();
      return output::write_json_pretty(out, result, kSerializeFailed);
    }
    case output::OutputMode::Plain:
      return ctx.write_stdout(args.key + "\n");
    case output::OutputMode::Table:
      break;
  }
  ctx.success(fmt::format("Resumed sync '{}'", args.key));
  // The write result is discarded, so a failed database line cannot turn an already applied resume
  // into a failure.
  if (link) {
    output::StyledStream err = ctx.stderr_stream();
    (void)err.write_pieces({output::style::kDim, "database: ", stderr_link_text(ctx, *link), output::style::kReset,
                            "\n"});
  }
  return {};
}

}  // namespace resume

}  // namespace brv::commands::workers::sync
