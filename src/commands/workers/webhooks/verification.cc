/*
 * Turns synchronous verification of one webhook on or off. The Enable and Disable overloads run
 * the environment check, then share one run that differs only in the flag. That run resolves the
 * worker, builds a session client, sends the switch request, caches the key and prints the result.
 */
#include "commands/workers/webhooks/verification.h"

#include <nlohmann/json.hpp>

#include "api/endpoint_calls.h"
#include "commands/shared/workers_prologue.h"
#include "completions/caches.h"
#include "output/json_print.h"
#include "output/server_text.h"

namespace brv::commands::workers::webhooks::verification {

// Table mode reports through ctx.success and writes nothing to standard output. The text forms
// sanitize the key, while JSON carries the raw key.
Status print_webhook_verification_result(Context& ctx, output::OutputMode mode, std::string_view key, bool enabled) {
  switch (mode) {
    case output::OutputMode::Table:
      ctx.success(std::string(enabled ? "Enabled" : "Disabled") + " synchronous verification for webhook '" +
                  output::sanitize_server_text(key) + "'");
      return {};
    case output::OutputMode::Plain:
      return ctx.write_stdout(output::sanitize_server_text(key) + "\n");
    case output::OutputMode::Json: {
      const nlohmann::json result = {{"key", std::string(key)}, {"sync_verification_enabled", enabled}};
      output::StdoutLock out = ctx.lock_stdout();
      return output::write_json_pretty(out, result, "Failed to serialize response");
    }
  }
  // Reached only if mode holds a value outside the three listed cases.
  return {};
}

Status run(Context& ctx, const Args& args, bool enabled) {
  BRV_TRY(std::string worker_id, shared::resolve_worker_id(ctx, args.worker_id));
  BRV_TRY(api::ApiClient client, shared::session_client(ctx));
  BRV_TRY_STATUS(api::set_webhook_sync_verification(client, worker_id, args.key, enabled));
  // Runs only after the switch request returned without error, so a rejected key is never added to
  // the completion cache.
  completions::cache_webhook_keys(ctx.env(), ctx.run_context().environment, worker_id, args.key);
  return print_webhook_verification_result(ctx, ctx.output_mode(args.output), args.key, enabled);
}

Status run(Context& ctx, const Enable& command) {
  BRV_TRY_STATUS(shared::check_workers_environment(ctx));
  return run(ctx, command.args, true);
}

Status run(Context& ctx, const Disable& command) {
  BRV_TRY_STATUS(shared::check_workers_environment(ctx));
  return run(ctx, command.args, false);
}

}  // namespace brv::commands::workers::webhooks::verification
