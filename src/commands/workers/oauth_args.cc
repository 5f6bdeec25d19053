/*
 * Builds the argument bindings of `brv workers oauth` and the table that both adds its three
 * subcommands to the parent command and reads the chosen one back from parsed matches. `start` and
 * `token` share one binding builder, and `show-redirect-url` binds nothing. The augment and read
 * functions use the same table, so each subcommand's name, its Args type and its variant
 * alternative stay tied together.
 */
#include "commands/workers/oauth_args.h"

#include "cli/subcommand_table.h"
#include "commands/workers/common_args.h"

namespace brv::commands::workers::oauth {

namespace {

// `start` and `token` have the same four fields; only the help of `--plain` differs.
template <typename Args>
cli::Bindings<Args> oauth_key_bindings(const char* plain_help) {
  // Three bindings: the optional `--worker-id` checked by the worker ID parser, the required
  // positional key, and the JSON and plain output flags with `plain_help` as the text of the plain
  // flag.
  return {
      cli::bind(&Args::worker_id, worker_id_option()),
      cli::bind(&Args::key, cli::Arg::positional("key").required().help("The OAuth capability key")),
      cli::bind(&Args::output, output_flags(shared::kJsonHelp, plain_help)),
  };
}

}  // namespace

cli::Bindings<start::Args> start::Args::command_line() { return oauth_key_bindings<Args>(shared::kPlainHelp); }

cli::Bindings<token::Args> token::Args::command_line() { return oauth_key_bindings<Args>(kPlainTokenHelp); }

namespace {

constexpr cli::SubcommandRow<OauthCommand> kOauthRows[] = {
    cli::leaf<OauthCommand, show_redirect_url::Args>("show-redirect-url", [](cli::Command c) {
      return std::move(c)
          .about("Print the OAuth redirect URL to configure with your provider")
          .after_long_help(standard_env_section());
    }),
    cli::leaf<OauthCommand, start::Args>("start", [](cli::Command c) {
      return std::move(c).about("Start an OAuth flow for a capability").after_long_help(standard_env_section());
    }),
    cli::leaf<OauthCommand, token::Args>("token", [](cli::Command c) {
      return std::move(c)
          .about("Get an OAuth access token for a capability (for debugging)")
          .after_long_help(standard_env_section());
    }),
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
