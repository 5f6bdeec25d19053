#include "commands/workers/oauth_args.h"

#include "commands/workers/common_args.h"

namespace brv::commands::workers::oauth {

namespace {

cli::Command key_command_args(cli::Command command, const char* plain_help) {
  return std::move(command)
      .arg(worker_id_option())
      .arg(cli::Arg::positional("key").required().help("The OAuth capability key"))
      .arg(json_arg())
      .arg(plain_arg(plain_help))
      .after_long_help(standard_env_section());
}

// `start` and `token` have the same four fields.
template <typename Args>
cli::ParseResult<Args> read_key_args(const cli::Matches& matches) {
  Args args;
  args.worker_id = matches.get_string("worker_id");
  BRV_TRY(args.key, cli::get_required<std::string>(matches, "key"));
  BRV_TRY(args.json, cli::get_required<bool>(matches, "json"));
  BRV_TRY(args.plain, cli::get_required<bool>(matches, "plain"));
  return args;
}

}  // namespace

namespace show_redirect_url {
cli::Command args_augment(cli::Command command) {
  return std::move(command).after_long_help(standard_env_section());
}
cli::ParseResult<Args> args_from_matches(const cli::Matches& /*matches*/) { return Args{}; }
}  // namespace show_redirect_url

namespace start {
cli::Command args_augment(cli::Command command) { return key_command_args(std::move(command), shared::kPlainHelp); }
cli::ParseResult<Args> args_from_matches(const cli::Matches& matches) { return read_key_args<Args>(matches); }
}  // namespace start

namespace token {
cli::Command args_augment(cli::Command command) { return key_command_args(std::move(command), kPlainTokenHelp); }
cli::ParseResult<Args> args_from_matches(const cli::Matches& matches) { return read_key_args<Args>(matches); }
}  // namespace token

cli::Command oauth_commands_augment(cli::Command parent) {
  return std::move(parent)
      .subcommand(show_redirect_url::args_augment(cli::Command("show-redirect-url"))
                      .about("Print the OAuth redirect URL to configure with your provider"))
      .subcommand(start::args_augment(cli::Command("start")).about("Start an OAuth flow for a capability"))
      .subcommand(token::args_augment(cli::Command("token"))
                      .about("Get an OAuth access token for a capability (for debugging)"));
}

cli::ParseResult<OauthCommand> oauth_commands_from_matches(const cli::Matches& matches) {
  const cli::SubcommandMatches* sub = matches.subcommand();
  if (sub == nullptr) return cli::missing_subcommand_error();
  const cli::Matches& m = sub->matches;
  if (sub->name == "show-redirect-url") return lift<OauthCommand>(show_redirect_url::args_from_matches(m));
  if (sub->name == "start") return lift<OauthCommand>(start::args_from_matches(m));
  if (sub->name == "token") return lift<OauthCommand>(token::args_from_matches(m));
  return cli::unknown_subcommand_error(sub->name);
}

}  // namespace brv::commands::workers::oauth
