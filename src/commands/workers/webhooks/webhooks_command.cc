/*
 * Dispatches a parsed `workers webhooks` command. std::visit sends list arguments to list::run and
 * a verification choice to the shared verification run with its flag.
 */
#include "commands/workers/webhooks/webhooks_command.h"

#include <variant>

#include "commands/workers/webhooks/list.h"
#include "commands/workers/webhooks/verification.h"

namespace brv::commands::workers::webhooks {
namespace {

// Visitor over WebhooksCommand. It splits the verification variant with get_if and treats any
// alternative other than Enable as Disable.
struct Rows {
  Context& ctx;
  Status operator()(const list::Args& args) const { return list::run(ctx, args); }
  Status operator()(const VerificationCommand& command) const {
    if (const auto* enable = std::get_if<verification::Enable>(&command)) {
      return verification::run(ctx, enable->args, true);
    }
    return verification::run(ctx, std::get<verification::Disable>(command).args, false);
  }
};

}  // namespace

Status run_webhooks_command(Context& ctx, const WebhooksCommand& command) { return std::visit(Rows{ctx}, command); }

}  // namespace brv::commands::workers::webhooks
