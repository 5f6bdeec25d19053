/*
 * Declares and reads the arguments of the sign-in and token commands. Flat records (`login`,
 * `logout`, `whoami`, `tokens rotate`, `auth token`) get their options from their command_line
 * bindings. `auth` and `tokens` are subcommand groups driven by constant tables; each row pairs a
 * name with a command builder, a reader and, where there are arguments, a declarer. Each *_augment
 * builder decorates the command the root created with these and a long help listing environment
 * variables, and each matching reader walks the same table or bindings back into a record.
 */
#include "commands/shared/sign_in_args.h"

#include "cli/epilogue.h"
#include "cli/subcommand_table.h"
#include "commands/shared/value_adapters.h"
#include "commands/shared/env_help_rows.h"

namespace brv::commands::shared {

namespace {


// Mostly shared env_rows entries, with BRIVEL_BASE_URL described inline here. Every section in
// this file passes 28 to env_section, except logout's, which passes 23.
std::string login_long_help() {
  return cli::env_section("Environment Variables:",
                          {
                              env_rows::kApiToken,
                              {"BRIVEL_BASE_URL", "Base URL for login requests (default varies by --env)"},
                              env_rows::kEnv,
                              env_rows::kKeyring,
                              env_rows::kWorkersConfigFile,
                              env_rows::kWorkspaceId,
                          },
                          28);
}

// Three rows name the option each variable stands in for, matching the .env names set in
// tokens::rotate::Args::command_line.
std::string rotate_long_help() {
  return cli::env_section(
      "Environment Variables:",
      {
          env_rows::kApiBaseUrlPublic,
          {"BRIVEL_API_TOKEN", "Current token to rotate when --token-file isn't set"},
          {"BRIVEL_CLIENT_ID", "The connection's client ID (same as --client-id)"},
          env_rows::kEnv,
          {"BRIVEL_KEY_ID", "Signing key ID (same as --key-id)"},
          {"BRIVEL_PRIVATE_KEY_PATH", "Path to the PEM private key (same as --private-key)"},
      },
      28);
}

std::string logout_long_help() { return cli::env_section("Environment Variables:", {env_rows::kEnv}, 23); }

// Lists the variables for `whoami`, with BRIVEL_HOME described inline; the others come from
// env_rows.
std::string whoami_long_help() {
  return cli::env_section(
      "Environment Variables:",
      {
          env_rows::kApiBaseUrlPublic,
          env_rows::kApiTokenOverride,
          env_rows::kApiVersion,
          env_rows::kEnvSavedTokens,
          {"BRIVEL_HOME", "Override the CLI state root for config/auth state"},
          env_rows::kKeyring,
          env_rows::kWorkersConfigFile,
          env_rows::kWorkspaceId,
          env_rows::kXdgConfigAuth,
      },
      28);
}

}  // namespace

namespace {

// Reads the `auth token` options through AuthTokenArgs' bindings and wraps them as the only
// alternative of auth::Args' variant. A read error returns before the wrapping.
cli::ParseResult<auth::Args> read_auth_token(const cli::Matches& matches) {
  BRV_TRY(AuthTokenArgs token, cli::read_args<AuthTokenArgs>(matches));
  return auth::Args{token};
}

// One row per `auth` subcommand: the name, a command builder, a reader and a declarer. The builder
// attaches the same long help that auth_args_augment gives the group.
constexpr cli::SubcommandRow<auth::Args> kAuthRows[] = {
    {"token",
     [](cli::Command c) {
       return std::move(c).after_long_help(auth_token_long_help()).about("Print the current authentication token");
     },
     &read_auth_token, &cli::declare_args<AuthTokenArgs>},
};
constexpr cli::SubcommandTable<auth::Args> kAuthTable{kAuthRows};

// `poll` takes no arguments, so its row has no declarer and its reader ignores the matches. It is
// hidden from help.
constexpr cli::SubcommandRow<LoginCommand> kLoginRows[] = {
    {"poll",
     [](cli::Command c) {
       return std::move(c).hide().about("Poll for login completion after a non-interactive login");
     },
     [](const cli::Matches&) -> cli::ParseResult<LoginCommand> { return LoginCommand::Poll; }},
};
constexpr cli::SubcommandTable<LoginCommand> kLoginTable{kLoginRows};

// Same shape as read_auth_token: the rotate record is read and becomes the only alternative of
// tokens::Args.
cli::ParseResult<tokens::Args> read_tokens_rotate(const cli::Matches& matches) {
  BRV_TRY(tokens::rotate::Args rotate, cli::read_args<tokens::rotate::Args>(matches));
  return tokens::Args{std::move(rotate)};
}

constexpr cli::SubcommandRow<tokens::Args> kTokensRows[] = {
    {"rotate",
     [](cli::Command c) {
       // The usage line is set by hand so that --client-id and --private-key appear outside
       // [OPTIONS].
       return std::move(c)
           .override_usage("brv tokens rotate --client-id <ID> --private-key <PATH> [OPTIONS]")
           .after_long_help(rotate_long_help())
           .about("Exchange an internal connection's API token for a new one");
     },
     &read_tokens_rotate, &cli::declare_args<tokens::rotate::Args>},
};

// The optional `poll` of `login`, read when it was given: without it,
// `login` signs in.
cli::ParseResult<LoginArgs> read_login_subcommand(LoginArgs args, const cli::Matches& matches) {
  // The table is read only when a subcommand matched, so otherwise args.command stays empty. A
  // read error returns before args is returned.
  if (matches.subcommand() != nullptr) {
    BRV_TRY(args.command, cli::read_subcommand(matches, kLoginTable));
  }
  return args;
}
constexpr cli::SubcommandTable<tokens::Args> kTokensTable{kTokensRows};

}  // namespace

// subcommand_group turns the command into a group before the `auth` rows are added. The group's
// long help is the same environment section as `auth token`'s.
cli::Command auth_args_augment(cli::Command command) {
  return cli::add_subcommands(cli::subcommand_group(std::move(command)), kAuthTable)
      .after_long_help(auth_token_long_help());
}

// Dispatches to the reader of whichever kAuthTable row matched.
cli::ParseResult<auth::Args> auth_command_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kAuthTable);
}

// `--no-browser` is bound first; then() passes the record read so far and the matches to
// read_login_subcommand, which fills in `poll`.
cli::Bindings<LoginArgs> LoginArgs::command_line() {
  return cli::Bindings<LoginArgs>{
      cli::bind(&LoginArgs::no_browser,
                cli::Arg::flag("no_browser").help("Skip the browser and use the two-step login flow instead")),
  }
      .then(&read_login_subcommand);
}

// Unlike `auth` and `tokens`, `login` keeps arguments of its own: declare_args adds
// `--no-browser`, and the `poll` subcommand is added after it.
cli::Command login_args_augment(cli::Command command) {
  return cli::add_subcommands(cli::declare_args<LoginArgs>(std::move(command)), kLoginTable)
      .after_long_help(login_long_help());
}

cli::ParseResult<LoginArgs> login_args_from_matches(const cli::Matches& matches) {
  return cli::read_args<LoginArgs>(matches);
}

// No group-level long help is set; the `rotate` row sets its own.
cli::Command tokens_args_augment(cli::Command command) {
  return cli::add_subcommands(cli::subcommand_group(std::move(command)), kTokensTable);
}

cli::ParseResult<tokens::Args> tokens_command_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kTokensTable);
}

// Client ID, private key and key ID each fall back to an environment variable through .env.
// token_file has none; its long help says that without it the token comes from BRIVEL_API_TOKEN.
// Both path options go through path_arg.
cli::Bindings<tokens::rotate::Args> tokens::rotate::Args::command_line() {
  return {
      cli::bind(&Args::client_id, cli::Arg::option("client_id")
                                      .value_name("ID")
                                      .env("BRIVEL_CLIENT_ID")
                                      .help("The connection's client ID, from the Developer portal")),
      cli::bind(&Args::private_key,
                path_arg(cli::Arg::option("private_key")
                             .value_name("PATH")
                             .env("BRIVEL_PRIVATE_KEY_PATH")
                             .help("PEM private key whose public key is registered on the connection"))),
      cli::bind(&Args::key_id, cli::Arg::option("key_id")
                                   .value_name("ID")
                                   .env("BRIVEL_KEY_ID")
                                   .help("Signing key ID. Without it, Brivel tries each of the connection's keys")),
      cli::bind(&Args::token_file,
                path_arg(cli::Arg::option("token_file")
                             .value_name("PATH")
                             .help("Read the current token from this file and replace it with the new one")
                             .long_help("Read the current token from this file and replace it with the new one\n\n"
                                   "Without it, the current token comes from BRIVEL_API_TOKEN and the new one is "
                                   "printed to stdout."))),
      cli::bind(&Args::output, output_flags(kJsonHelp, "Output as plain text for piping")),
  };
}

// The record's single flag is hidden from help.
cli::Bindings<LogoutArgs> LogoutArgs::command_line() {
  return {cli::bind(&LogoutArgs::all_environments,
                    cli::Arg::flag("all_environments").hide().help("Log out of all environments"))};
}

cli::Command logout_args_augment(cli::Command command) {
  return cli::declare_args<LogoutArgs>(std::move(command)).after_long_help(logout_long_help());
}

cli::ParseResult<LogoutArgs> logout_args_from_matches(const cli::Matches& matches) {
  return cli::read_args<LogoutArgs>(matches);
}

cli::Bindings<whoami::Args> whoami::Args::command_line() {
  // The `--json` help is replaced to describe the raw response, while `--plain` keeps the shared
  // text. `--brivel-version` falls back to BRIVEL_API_VERSION.
  return {
      cli::bind(&Args::output, output_flags("Output the raw /v1/users/me response as JSON")),
      cli::bind(&Args::brivel_version, cli::Arg::option("brivel_version")
                                           .value_name("VERSION")
                                           .env("BRIVEL_API_VERSION")
                                           .help("Override the Brivel-Version header")),
  };
}

cli::Command whoami_args_augment(cli::Command command) {
  return cli::declare_args<whoami::Args>(std::move(command)).after_long_help(whoami_long_help());
}

cli::ParseResult<whoami::Args> whoami_args_from_matches(const cli::Matches& matches) {
  return cli::read_args<whoami::Args>(matches);
}

}  // namespace brv::commands::shared
