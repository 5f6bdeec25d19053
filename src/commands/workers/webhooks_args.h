#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/arg.h"
#include "cli/bind.h"
#include "cli/command.h"
#include "cli/matches.h"
#include "commands/context_fwd.h"
#include "output/output_flags.h"

// The subcommands of `brv workers webhooks`: `list` (alias `ls`) and the
// `verification` group with `enable` and `disable`.
namespace brv::commands::workers::webhooks {

namespace list {
struct Args {
  // Positional only; as typed and unchecked: the command checks it when it
  // resolves the worker.
  std::optional<std::string> worker_id{};
  output::OutputFlags output{};

  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

// Worker ID, credentials, client; the capability list and the worker asked
// together; the webhook key cache rewritten; URLs derived from the webhook
// base URL; then the entries as JSON items, plain lines or a table under
// "Webhook URLs for <name> (<id>):". Only the capability list's failure
// ends the command; a failed worker look-up only drops the name.
Status run(Context& ctx, const Args& args);
}  // namespace list

namespace verification {
// The record of both `enable` and `disable`.
struct Args {
  std::string key{};                       // the webhook capability key
  std::optional<std::string> worker_id{};  // `--worker-id` only; dashed UUID as typed
  output::OutputFlags output{};

  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

// Which of the two was chosen is the alternative, not a field.
struct Enable {
  Args args{};
  bool operator==(const Enable&) const = default;
  static cli::Bindings<Enable> command_line();
};
struct Disable {
  Args args{};
  bool operator==(const Disable&) const = default;
  static cli::Bindings<Disable> command_line();
};

// The commands: the environment check, then the switch of verification.h
// turning verification on (`enable`) or off (`disable`).
Status run(Context& ctx, const Enable& command);
Status run(Context& ctx, const Disable& command);
}  // namespace verification

// One alternative per subcommand of `verification`: Enable, Disable.
using VerificationCommand = std::variant<verification::Enable, verification::Disable>;

// Adds `enable` and `disable` to the parent `verification`, whose about and
// settings are the caller's.
cli::Command verification_commands_augment(cli::Command parent);
cli::ParseResult<VerificationCommand> verification_commands_from_matches(const cli::Matches& matches);

// One alternative per subcommand of `webhooks`: List, Verification.
using WebhooksCommand = std::variant<list::Args, VerificationCommand>;

// Adds `list` and the `verification` group to the parent `webhooks`; the
// parent's about and its required-subcommand settings are the caller's.
cli::Command webhooks_commands_augment(cli::Command parent);
cli::ParseResult<WebhooksCommand> webhooks_commands_from_matches(const cli::Matches& matches);

// Completion of `<KEY>` of `enable` and `disable`: the worker's cached webhook
// keys, in the environment the typed line names (never the project file's).
std::vector<cli::Candidate> complete_webhook_keys(std::string_view current);

}  // namespace brv::commands::workers::webhooks
