#include "commands/workers/oauth_args.h"

#include "cli/subcommand_table.h"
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
  args.json = matches.flag("json");
  args.plain = matches.flag("plain");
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

namespace {

constexpr cli::SubcommandRow<OauthCommand> kOauthRows[] = {
    {"show-redirect-url",
     [](cli::Command c) {
       return show_redirect_url::args_augment(std::move(c))
           .about("Print the OAuth redirect URL to configure with your provider");
     },
     cli::read_as<OauthCommand, &show_redirect_url::args_from_matches>},
    {"start",
     [](cli::Command c) {
       return start::args_augment(std::move(c)).about("Start an OAuth flow for a capability");
     },
     cli::read_as<OauthCommand, &start::args_from_matches>},
    {"token",
     [](cli::Command c) {
       return token::args_augment(std::move(c)).about("Get an OAuth access token for a capability (for debugging)");
     },
     cli::read_as<OauthCommand, &token::args_from_matches>},
};
constexpr cli::SubcommandTable<OauthCommand> kOauthTable{kOauthRows};

}  // namespace

cli::Command oauth_commands_augment(cli::Command parent) {
  return cli::add_subcommands(std::move(parent), kOauthTable);
}

cli::ParseResult<OauthCommand> oauth_commands_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kOauthTable);
}

}  // namespace brv::commands::workers::oauth
