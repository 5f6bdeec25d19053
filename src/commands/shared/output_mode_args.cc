#include "commands/shared/output_mode_args.h"

#include "cli/epilogue.h"

namespace brv::commands::shared {

cli::Arg json_arg(std::string help) { return cli::Arg::flag("json").help(std::move(help)).conflicts_with("plain"); }

cli::Arg plain_arg(std::string help) {
  return cli::Arg::flag("plain").help(std::move(help)).conflicts_with("json");
}

cli::Arg json_only_arg(std::string help) { return cli::Arg::flag("json").help(std::move(help)); }

std::string auth_token_long_help() {
  return cli::env_section(
      "Environment Variables:",
      {
          {"BRIVEL_API_BASE_URL", "Base URL for non-login API requests (default varies by --env)"},
          {"BRIVEL_API_TOKEN", "API token for authentication (overrides keychain)"},
          {"BRIVEL_ENV", "Environment to target: local, dev, stg, prod (same as --env)"},
          {"BRIVEL_KEYRING",
           "Set to 0 to store auth in ~/.config/brivel/auth.json (owner-only) instead of the OS keychain"},
          {"BRIVEL_WORKERS_CONFIG_FILE", "Path to workers.json config file (same as --workers-config-file)"},
          {"BRIVEL_WORKSPACE_ID", "Workspace ID to operate on (overrides config default)"},
      },
      28);
}

cli::Command auth_token_args_augment(cli::Command command) {
  return std::move(command)
      .arg(json_arg())
      .arg(plain_arg("Output as plain text for piping"))
      .after_long_help(auth_token_long_help());
}

cli::ParseResult<AuthTokenArgs> auth_token_args_from_matches(const cli::Matches& matches) {
  return AuthTokenArgs{matches.flag("json"), matches.flag("plain")};
}

cli::Command update_args_augment(cli::Command command) {
  return std::move(command)
      .arg(json_arg())
      .arg(plain_arg())
      .arg(cli::Arg::flag("force").help("Force reinstall even if already on the latest version"));
}

cli::ParseResult<UpdateArgs> update_args_from_matches(const cli::Matches& matches) {
  return UpdateArgs{matches.flag("json"), matches.flag("plain"), matches.flag("force")};
}

}  // namespace brv::commands::shared
