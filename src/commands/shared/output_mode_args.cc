/*
 * Builds the `--json` and `--plain` switches and binds them, with per-command help texts, into the
 * OutputFlags member of the `auth token` and `update` argument records. json_arg and plain_arg
 * each name the other as a conflict, so the parser refuses both given together, while
 * json_only_arg declares none. output_flags binds the pair in that order. auth_token_long_help
 * renders the environment-variable section shared by `auth` and `auth token`.
 */
#include "commands/shared/output_mode_args.h"

#include "cli/epilogue.h"
#include "commands/shared/env_help_rows.h"

namespace brv::commands::shared {

cli::Arg json_arg(std::string help) { return cli::Arg::flag("json").help(std::move(help)).conflicts_with("plain"); }

cli::Arg plain_arg(std::string help) {
  return cli::Arg::flag("plain").help(std::move(help)).conflicts_with("json");
}

cli::Arg json_only_arg(std::string help) { return cli::Arg::flag("json").help(std::move(help)); }

cli::Bindings<output::OutputFlags> output_flags(std::string json_help, std::string plain_help) {
  return {
      cli::bind(&output::OutputFlags::json, json_arg(std::move(json_help))),
      cli::bind(&output::OutputFlags::plain, plain_arg(std::move(plain_help))),
  };
}

std::string auth_token_long_help() {
  return cli::env_section(
      "Environment Variables:",
      {
          env_rows::kApiBaseUrlNonLogin,
          env_rows::kApiToken,
          env_rows::kEnv,
          env_rows::kKeyring,
          env_rows::kWorkersConfigFile,
          env_rows::kWorkspaceId,
      },
      28);
}

cli::Bindings<AuthTokenArgs> AuthTokenArgs::command_line() {
  return {
      cli::bind(&AuthTokenArgs::output, output_flags(kJsonHelp, "Output as plain text for piping")),
  };
}

cli::Bindings<UpdateArgs> UpdateArgs::command_line() {
  return {
      cli::bind(&UpdateArgs::output, output_flags()),
      cli::bind(&UpdateArgs::force,
                cli::Arg::flag("force").help("Force reinstall even if already on the latest version")),
  };
}

}  // namespace brv::commands::shared
