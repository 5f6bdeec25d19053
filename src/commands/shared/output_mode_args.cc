#include "commands/shared/output_mode_args.h"

#include "cli/epilogue.h"
#include "commands/shared/env_help_rows.h"

namespace brv::commands::shared {

cli::Arg json_arg(std::string help) { return cli::Arg::flag("json").help(std::move(help)).conflicts_with("plain"); }

cli::Arg plain_arg(std::string help) {
  return cli::Arg::flag("plain").help(std::move(help)).conflicts_with("json");
}

cli::Arg json_only_arg(std::string help) { return cli::Arg::flag("json").help(std::move(help)); }

cli::Bindings<OutputFlags> output_flags(std::string json_help, std::string plain_help) {
  return {
      cli::bind(&OutputFlags::json, json_arg(std::move(json_help))),
      cli::bind(&OutputFlags::plain, plain_arg(std::move(plain_help))),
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
