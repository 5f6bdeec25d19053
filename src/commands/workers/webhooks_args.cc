#include "commands/workers/webhooks_args.h"

#include "commands/workers/pending_common_args.h"

namespace brv::commands::workers {

std::vector<cli::Candidate> complete_webhook_keys(std::string_view /*current*/) { return {}; }

cli::Command webhooks_list_args_augment(cli::Command command) {
  return std::move(command)
      .arg(unchecked_worker_id_positional())
      .arg(json_arg())
      .arg(plain_arg())
      .after_long_help(webhooks_list_env_section());
}

cli::ParseResult<webhooks::list::Args> webhooks_list_args_from_matches(const cli::Matches& matches) {
  webhooks::list::Args args;
  args.worker_id = matches.get_string("worker_id");
  BRV_CLI_TRY(args.json, cli::get_required<bool>(matches, "json"));
  BRV_CLI_TRY(args.plain, cli::get_required<bool>(matches, "plain"));
  return args;
}

cli::Command verification_args_augment(cli::Command command) {
  return std::move(command)
      .arg(cli::Arg::positional("key").required().completer(&complete_webhook_keys).help("The webhook capability key"))
      .arg(worker_id_option())
      .arg(json_arg())
      .arg(plain_arg())
      .after_long_help(standard_env_section());
}

cli::ParseResult<webhooks::verification::Args> verification_args_from_matches(const cli::Matches& matches) {
  webhooks::verification::Args args;
  BRV_CLI_TRY(args.key, cli::get_required<std::string>(matches, "key"));
  args.worker_id = matches.get_string("worker_id");
  BRV_CLI_TRY(args.json, cli::get_required<bool>(matches, "json"));
  BRV_CLI_TRY(args.plain, cli::get_required<bool>(matches, "plain"));
  return args;
}

cli::Command verification_commands_augment(cli::Command command) {
  return std::move(command)
      .subcommand(
          verification_args_augment(cli::Command("enable")).about("Run synchronous verification for incoming requests"))
      .subcommand(verification_args_augment(cli::Command("disable"))
                      .about("Skip synchronous verification and deliver POST requests asynchronously"));
}

cli::ParseResult<VerificationCommand> verification_commands_from_matches(const cli::Matches& matches) {
  const cli::SubcommandMatches* sub = matches.subcommand();
  if (sub == nullptr) return cli::missing_subcommand_error();
  const bool enable = sub->name == "enable";
  if (!enable && sub->name != "disable") return cli::unknown_subcommand_error(sub->name);
  BRV_CLI_TRY(webhooks::verification::Args args, verification_args_from_matches(sub->matches));
  if (enable) return VerificationCommand(webhooks::verification::Enable{std::move(args)});
  return VerificationCommand(webhooks::verification::Disable{std::move(args)});
}

cli::Command webhooks_command() {
  return cli::Command("webhooks")
      .subcommand(webhooks_list_args_augment(cli::Command("list")).alias("ls").about("List webhook URLs for a worker"))
      .subcommand(verification_commands_augment(cli::Command("verification"))
                      .subcommand_required()
                      .arg_required_else_help()
                      .about("Enable or disable synchronous verification for a webhook"))
      .subcommand_required()
      .arg_required_else_help()
      .about("Manage webhook capabilities");
}

cli::ParseResult<WebhooksCommand> webhooks_commands_from_matches(const cli::Matches& matches) {
  const cli::SubcommandMatches* sub = matches.subcommand();
  if (sub == nullptr) return cli::missing_subcommand_error();
  if (sub->name == "list") return lift<WebhooksCommand>(webhooks_list_args_from_matches(sub->matches));
  if (sub->name == "verification") return lift<WebhooksCommand>(verification_commands_from_matches(sub->matches));
  return cli::unknown_subcommand_error(sub->name);
}

}  // namespace brv::commands::workers
