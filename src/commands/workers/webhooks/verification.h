#pragma once

#include <string_view>

#include "commands/context.h"
#include "commands/workers/webhooks_args.h"
#include "error/result.h"
#include "output/output_mode.h"

// `brv workers webhooks verification enable|disable`: whether a webhook's
// incoming requests are verified synchronously.
namespace brv::commands::workers::webhooks::verification {

// The result of a switch: (table) "✔ Enabled|Disabled synchronous
// verification for webhook '<key>'" on standard error; (plain) the key; (JSON)
// {"key", "sync_verification_enabled"}. A failed write on standard output is
// the error of the printer used ("Failed to write output", "Failed to write
// JSON output").
Status print_webhook_verification_result(Context& ctx, output::OutputMode mode, std::string_view key, bool enabled);

// Worker ID, credentials, client, the switch request; the key joins the
// worker's cached webhook keys; then the result as requested (not as the
// service answered).
Status run(Context& ctx, const Args& args, bool enabled);

}  // namespace brv::commands::workers::webhooks::verification
