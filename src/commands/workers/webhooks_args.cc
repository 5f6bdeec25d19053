#include "commands/workers/webhooks_args.h"

#include "cli/subcommand_table.h"
#include "commands/workers/common_args.h"

namespace brv::commands::workers::webhooks {

std::vector<cli::Candidate> complete_webhook_keys(std::string_view /*current*/) { return {}; }

namespace list {

cli::Command args_augment(cli::Command command) {
  return std::move(command)
      .arg(unchecked_worker_id_positional())
      .arg(json_arg())
      .arg(plain_arg())
      .after_long_help(webhooks_list_env_section());
}

cli::ParseResult<Args> args_from_matches(const cli::Matches& matches) {
  Args args;
  args.worker_id = matches.get_string("worker_id");
  args.json = matches.flag("json");
  args.plain = matches.flag("plain");
  return args;
}

}  // namespace list

namespace verification {

cli::Command args_augment(cli::Command command) {
  return std::move(command)
      .arg(cli::Arg::positional("key").required().completer(&complete_webhook_keys).help("The webhook capability key"))
      .arg(worker_id_option())
      .arg(json_arg())
      .arg(plain_arg())
      .after_long_help(standard_env_section());
}

cli::ParseResult<Args> args_from_matches(const cli::Matches& matches) {
  Args args;
  BRV_TRY(args.key, cli::get_required<std::string>(matches, "key"));
  args.worker_id = matches.get_string("worker_id");
  args.json = matches.flag("json");
  args.plain = matches.flag("plain");
  return args;
}

}  // namespace verification

namespace {

// `enable` and `disable` read the same record; the row picks the alternative.
template <typename Alternative>
cli::ParseResult<VerificationCommand> read_verification(const cli::Matches& matches) {
  BRV_TRY(verification::Args args, verification::args_from_matches(matches));
  return VerificationCommand(Alternative{std::move(args)});
}

constexpr cli::SubcommandRow<VerificationCommand> kVerificationRows[] = {
    {"enable",
     [](cli::Command c) {
       return verification::args_augment(std::move(c)).about("Run synchronous verification for incoming requests");
     },
     &read_verification<verification::Enable>},
    {"disable",
     [](cli::Command c) {
       return verification::args_augment(std::move(c))
           .about("Skip synchronous verification and deliver POST requests asynchronously");
     },
     &read_verification<verification::Disable>},
};
constexpr cli::SubcommandTable<VerificationCommand> kVerificationTable{kVerificationRows};

}  // namespace

cli::Command verification_commands_augment(cli::Command parent) {
  return cli::add_subcommands(std::move(parent), kVerificationTable);
}

cli::ParseResult<VerificationCommand> verification_commands_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kVerificationTable);
}

namespace {

constexpr cli::SubcommandRow<WebhooksCommand> kWebhooksRows[] = {
    {"list",
     [](cli::Command c) {
       return list::args_augment(std::move(c)).about("List webhook URLs for a worker").alias("ls");
     },
     cli::read_as<WebhooksCommand, &list::args_from_matches>},
    {"verification",
     [](cli::Command c) {
       return verification_commands_augment(std::move(c))
           .subcommand_required()
           .arg_required_else_help()
           .about("Enable or disable synchronous verification for a webhook");
     },
     cli::read_as<WebhooksCommand, &verification_commands_from_matches>},
};
constexpr cli::SubcommandTable<WebhooksCommand> kWebhooksTable{kWebhooksRows};

}  // namespace

cli::Command webhooks_commands_augment(cli::Command parent) {
  return cli::add_subcommands(std::move(parent), kWebhooksTable);
}

cli::ParseResult<WebhooksCommand> webhooks_commands_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kWebhooksTable);
}

}  // namespace brv::commands::workers::webhooks
