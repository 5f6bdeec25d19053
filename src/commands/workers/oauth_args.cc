#include "commands/workers/oauth_args.h"

#include "commands/workers/pending_common_args.h"

namespace brv::commands::workers {

namespace {

constexpr const char* kKeyHelp = "The OAuth capability key";

cli::Command key_command_args(cli::Command command, const char* plain_help) {
  return std::move(command)
      .arg(worker_id_option())
      .arg(cli::Arg::positional("key").required().help(kKeyHelp))
      .arg(json_arg())
      .arg(plain_arg(plain_help))
      .after_long_help(standard_env_section());
}

// Both records have the same four fields.
template <typename Args>
cli::ParseResult<Args> read_key_args(const cli::Matches& matches) {
  Args args;
  args.worker_id = matches.get_string("worker_id");
  BRV_CLI_TRY(args.key, cli::get_required<std::string>(matches, "key"));
  BRV_CLI_TRY(args.json, cli::get_required<bool>(matches, "json"));
  BRV_CLI_TRY(args.plain, cli::get_required<bool>(matches, "plain"));
  return args;
}

}  // namespace

cli::Command oauth_start_args_augment(cli::Command command) {
  return key_command_args(std::move(command), shared::kPlainHelp);
}

cli::Command oauth_token_args_augment(cli::Command command) {
  return key_command_args(std::move(command), kPlainTokenHelp);
}

cli::ParseResult<oauth::start::Args> oauth_start_args_from_matches(const cli::Matches& matches) {
  return read_key_args<oauth::start::Args>(matches);
}

cli::ParseResult<oauth::token::Args> oauth_token_args_from_matches(const cli::Matches& matches) {
  return read_key_args<oauth::token::Args>(matches);
}

cli::Command oauth_command() {
  return cli::Command("oauth")
      .subcommand(cli::Command("show-redirect-url")
                      .after_long_help(standard_env_section())
                      .about("Print the OAuth redirect URL to configure with your provider"))
      .subcommand(oauth_start_args_augment(cli::Command("start")).about("Start an OAuth flow for a capability"))
      .subcommand(oauth_token_args_augment(cli::Command("token"))
                      .about("Get an OAuth access token for a capability (for debugging)"))
      .subcommand_required()
      .arg_required_else_help()
      .about("Manage OAuth connections for a worker");
}

cli::ParseResult<OauthCommand> oauth_commands_from_matches(const cli::Matches& matches) {
  const cli::SubcommandMatches* sub = matches.subcommand();
  if (sub == nullptr) return cli::missing_subcommand_error();
  if (sub->name == "show-redirect-url") return OauthCommand(oauth::show_redirect_url::Args{});
  if (sub->name == "start") return lift<OauthCommand>(oauth_start_args_from_matches(sub->matches));
  if (sub->name == "token") return lift<OauthCommand>(oauth_token_args_from_matches(sub->matches));
  return cli::unknown_subcommand_error(sub->name);
}

}  // namespace brv::commands::workers
