#include "commands/shared/sign_in_args.h"

#include "cli/epilogue.h"
#include "commands/shared/value_adapters.h"

namespace brv::commands::shared {

namespace {

constexpr std::string_view kKeyringHelp =
    "Set to 0 to store auth in ~/.config/brivel/auth.json (owner-only) instead of the OS keychain";
constexpr std::string_view kEnvHelp = "Environment to target: local, dev, stg, prod (same as --env)";
constexpr std::string_view kWorkersConfigHelp = "Path to workers.json config file (same as --workers-config-file)";
constexpr std::string_view kWorkspaceHelp = "Workspace ID to operate on (overrides config default)";
constexpr std::string_view kApiTokenHelp = "API token for authentication (overrides keychain)";

std::string login_long_help() {
  return cli::env_section("Environment Variables:",
                          {
                              {"BRIVEL_API_TOKEN", kApiTokenHelp},
                              {"BRIVEL_BASE_URL", "Base URL for login requests (default varies by --env)"},
                              {"BRIVEL_ENV", kEnvHelp},
                              {"BRIVEL_KEYRING", kKeyringHelp},
                              {"BRIVEL_WORKERS_CONFIG_FILE", kWorkersConfigHelp},
                              {"BRIVEL_WORKSPACE_ID", kWorkspaceHelp},
                          },
                          28);
}

std::string rotate_long_help() {
  return cli::env_section(
      "Environment Variables:",
      {
          {"BRIVEL_API_BASE_URL", "Base URL for public API requests (default varies by --env)"},
          {"BRIVEL_API_TOKEN", "Current token to rotate when --token-file isn't set"},
          {"BRIVEL_CLIENT_ID", "The connection's client ID (same as --client-id)"},
          {"BRIVEL_ENV", kEnvHelp},
          {"BRIVEL_KEY_ID", "Signing key ID (same as --key-id)"},
          {"BRIVEL_PRIVATE_KEY_PATH", "Path to the PEM private key (same as --private-key)"},
      },
      28);
}

std::string logout_long_help() { return cli::env_section("Environment Variables:", {{"BRIVEL_ENV", kEnvHelp}}, 23); }

std::string whoami_long_help() {
  return cli::env_section(
      "Environment Variables:",
      {
          {"BRIVEL_API_BASE_URL", "Base URL for public API requests (default varies by --env)"},
          {"BRIVEL_API_TOKEN", "Override the token used for authentication"},
          {"BRIVEL_API_VERSION", "Brivel-Version header to send (same as --brivel-version)"},
          {"BRIVEL_ENV", "Environment to target for saved workspace tokens (same as --env)"},
          {"BRIVEL_HOME", "Override the CLI state root for config/auth state"},
          {"BRIVEL_KEYRING", kKeyringHelp},
          {"BRIVEL_WORKERS_CONFIG_FILE", kWorkersConfigHelp},
          {"BRIVEL_WORKSPACE_ID", kWorkspaceHelp},
          {"XDG_CONFIG_HOME", "XDG base directory for config/auth state (fallback)"},
      },
      28);
}

}  // namespace

cli::Command auth_args_augment(cli::Command command) {
  return std::move(command)
      .subcommand_required()
      .arg_required_else_help()
      .subcommand(auth_token_args_augment(cli::Command("token").about("Print the current authentication token")))
      .after_long_help(auth_token_long_help());
}

cli::ParseResult<auth::Args> auth_command_from_matches(const cli::Matches& matches) {
  const cli::SubcommandMatches* sub = matches.subcommand();
  if (sub == nullptr) return cli::missing_subcommand_error();
  if (sub->name == "token") {
    BRV_CLI_TRY(AuthTokenArgs token, auth_token_args_from_matches(sub->matches));
    return auth::Args{token};
  }
  return cli::unknown_subcommand_error(sub->name);
}

cli::Command login_args_augment(cli::Command command) {
  return std::move(command)
      .arg(cli::Arg::flag("no_browser").help("Skip the browser and use the two-step login flow instead"))
      .subcommand(cli::Command("poll").hide().about("Poll for login completion after a non-interactive login"))
      .after_long_help(login_long_help());
}

cli::ParseResult<LoginArgs> login_args_from_matches(const cli::Matches& matches) {
  LoginArgs args;
  args.no_browser = matches.flag("no_browser");
  if (matches.subcommand_matches("poll") != nullptr) args.command = LoginCommand::Poll;
  return args;
}

cli::Command tokens_args_augment(cli::Command command) {
  return std::move(command)
      .subcommand_required()
      .arg_required_else_help()
      .subcommand(
          rotate_args_augment(cli::Command("rotate").about("Exchange an internal connection's API token for a new one")));
}

cli::ParseResult<tokens::Args> tokens_command_from_matches(const cli::Matches& matches) {
  const cli::SubcommandMatches* sub = matches.subcommand();
  if (sub == nullptr) return cli::missing_subcommand_error();
  if (sub->name == "rotate") {
    BRV_CLI_TRY(tokens::rotate::Args rotate, rotate_args_from_matches(sub->matches));
    return tokens::Args{std::move(rotate)};
  }
  return cli::unknown_subcommand_error(sub->name);
}

cli::Command rotate_args_augment(cli::Command command) {
  return std::move(command)
      .override_usage("brv tokens rotate --client-id <ID> --private-key <PATH> [OPTIONS]")
      .arg(cli::Arg::option("client_id")
               .value_name("ID")
               .env("BRIVEL_CLIENT_ID")
               .help("The connection's client ID, from the Developer portal"))
      .arg(path_arg(cli::Arg::option("private_key")
                        .value_name("PATH")
                        .env("BRIVEL_PRIVATE_KEY_PATH")
                        .help("PEM private key whose public key is registered on the connection")))
      .arg(cli::Arg::option("key_id")
               .value_name("ID")
               .env("BRIVEL_KEY_ID")
               .help("Signing key ID. Without it, Brivel tries each of the connection's keys"))
      .arg(path_arg(cli::Arg::option("token_file")
                        .value_name("PATH")
                        .help("Read the current token from this file and replace it with the new one")
                        .long_help("Read the current token from this file and replace it with the new one\n\n"
                                   "Without it, the current token comes from BRIVEL_API_TOKEN and the new one is "
                                   "printed to stdout.")))
      .arg(json_arg())
      .arg(plain_arg("Output as plain text for piping"))
      .after_long_help(rotate_long_help());
}

cli::ParseResult<tokens::rotate::Args> rotate_args_from_matches(const cli::Matches& matches) {
  tokens::rotate::Args args;
  args.client_id = matches.get_string("client_id");
  args.private_key = get_path(matches, "private_key");
  args.key_id = matches.get_string("key_id");
  args.token_file = get_path(matches, "token_file");
  args.json = matches.flag("json");
  args.plain = matches.flag("plain");
  return args;
}

cli::Command logout_args_augment(cli::Command command) {
  return std::move(command)
      .arg(cli::Arg::flag("all_environments").hide().help("Log out of all environments"))
      .after_long_help(logout_long_help());
}

cli::ParseResult<LogoutArgs> logout_args_from_matches(const cli::Matches& matches) {
  return LogoutArgs{matches.flag("all_environments")};
}

cli::Command whoami_args_augment(cli::Command command) {
  return std::move(command)
      .arg(json_arg("Output the raw /v1/users/me response as JSON"))
      .arg(plain_arg())
      .arg(cli::Arg::option("brivel_version")
               .value_name("VERSION")
               .env("BRIVEL_API_VERSION")
               .help("Override the Brivel-Version header"))
      .after_long_help(whoami_long_help());
}

cli::ParseResult<whoami::Args> whoami_args_from_matches(const cli::Matches& matches) {
  return whoami::Args{matches.flag("json"), matches.flag("plain"), matches.get_string("brivel_version")};
}

}  // namespace brv::commands::shared
