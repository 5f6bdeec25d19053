#include "commands/workers/webhooks_args.h"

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
  BRV_TRY(args.json, cli::get_required<bool>(matches, "json"));
  BRV_TRY(args.plain, cli::get_required<bool>(matches, "plain"));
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
  BRV_TRY(args.json, cli::get_required<bool>(matches, "json"));
  BRV_TRY(args.plain, cli::get_required<bool>(matches, "plain"));
  return args;
}

}  // namespace verification

cli::Command verification_commands_augment(cli::Command parent) {
  return std::move(parent)
      .subcommand(verification::args_augment(cli::Command("enable"))
                      .about("Run synchronous verification for incoming requests"))
      .subcommand(verification::args_augment(cli::Command("disable"))
                      .about("Skip synchronous verification and deliver POST requests asynchronously"));
}

cli::ParseResult<VerificationCommand> verification_commands_from_matches(const cli::Matches& matches) {
  const cli::SubcommandMatches* sub = matches.subcommand();
  if (sub == nullptr) return cli::missing_subcommand_error();
  const bool enable = sub->name == "enable";
  if (!enable && sub->name != "disable") return cli::unknown_subcommand_error(sub->name);
  BRV_TRY(verification::Args args, verification::args_from_matches(sub->matches));
  if (enable) return VerificationCommand(verification::Enable{std::move(args)});
  return VerificationCommand(verification::Disable{std::move(args)});
}

cli::Command webhooks_commands_augment(cli::Command parent) {
  return std::move(parent)
      .subcommand(list::args_augment(cli::Command("list")).about("List webhook URLs for a worker").alias("ls"))
      .subcommand(verification_commands_augment(cli::Command("verification"))
                      .subcommand_required()
                      .arg_required_else_help()
                      .about("Enable or disable synchronous verification for a webhook"));
}

cli::ParseResult<WebhooksCommand> webhooks_commands_from_matches(const cli::Matches& matches) {
  const cli::SubcommandMatches* sub = matches.subcommand();
  if (sub == nullptr) return cli::missing_subcommand_error();
  if (sub->name == "list") return lift<WebhooksCommand>(list::args_from_matches(sub->matches));
  if (sub->name == "verification") return lift<WebhooksCommand>(verification_commands_from_matches(sub->matches));
  return cli::unknown_subcommand_error(sub->name);
}

}  // namespace brv::commands::workers::webhooks
