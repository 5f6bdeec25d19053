#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/arg.h"
#include "cli/command.h"
#include "cli/matches.h"

// `brv workers webhooks`: `list` (`ls`) and the `verification` group with
// `enable` and `disable`.
namespace brv::commands::workers {

namespace webhooks {
namespace list {
struct Args {
  // As typed, unchecked: the command checks it when it resolves the worker.
  std::optional<std::string> worker_id{};
  bool json = false;
  bool plain = false;

  bool operator==(const Args&) const = default;
};
}  // namespace list

namespace verification {
// The record of both `enable` and `disable`.
struct Args {
  std::string key{};                       // the webhook capability key
  std::optional<std::string> worker_id{};  // `--worker-id`, dashed UUID as typed
  bool json = false;
  bool plain = false;

  bool operator==(const Args&) const = default;
};

// Which of the two was chosen is the alternative, not a field.
struct Enable {
  Args args{};
  bool operator==(const Enable&) const = default;
};
struct Disable {
  Args args{};
  bool operator==(const Disable&) const = default;
};
}  // namespace verification
}  // namespace webhooks

// One alternative per subcommand of `verification`: Enable, Disable.
using VerificationCommand = std::variant<webhooks::verification::Enable, webhooks::verification::Disable>;

// One alternative per subcommand of `webhooks`: List, Verification.
using WebhooksCommand = std::variant<webhooks::list::Args, VerificationCommand>;

// The `webhooks` group node with its settings, about and subcommands.
cli::Command webhooks_command();

cli::Command webhooks_list_args_augment(cli::Command command);
cli::ParseResult<webhooks::list::Args> webhooks_list_args_from_matches(const cli::Matches& matches);

// Adds the arguments and long-help text shared by `enable` and `disable`.
cli::Command verification_args_augment(cli::Command command);
cli::ParseResult<webhooks::verification::Args> verification_args_from_matches(const cli::Matches& matches);

// Adds `enable` and `disable` to the `verification` node.
cli::Command verification_commands_augment(cli::Command command);
cli::ParseResult<VerificationCommand> verification_commands_from_matches(const cli::Matches& matches);

// Reads the chosen subcommand of `webhooks`.
cli::ParseResult<WebhooksCommand> webhooks_commands_from_matches(const cli::Matches& matches);

// Completion of `<KEY>` of `enable` and `disable`: the worker's cached webhook
// keys. A named placeholder until the cache-backed completion lands; it
// proposes nothing.
std::vector<cli::Candidate> complete_webhook_keys(std::string_view current);

}  // namespace brv::commands::workers
