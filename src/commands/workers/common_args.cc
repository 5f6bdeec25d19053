#include "commands/workers/common_args.h"

#include "cli/epilogue.h"
#include "commands/shared/env_command.h"
#include "commands/shared/value_adapters.h"
#include "ids/id_args.h"

namespace brv::commands::workers {

namespace {

constexpr const char* kEnvTitle = "Environment Variables:";
constexpr std::size_t kEnvNameWidth = 28;

constexpr cli::EnvRow kApiBaseUrlNonLogin{"BRIVEL_API_BASE_URL",
                                          "Base URL for non-login API requests (default varies by --env)"};
constexpr cli::EnvRow kApiBaseUrlPublic{"BRIVEL_API_BASE_URL",
                                        "Base URL for public API requests (default varies by --env)"};
constexpr cli::EnvRow kApiDocsBaseUrl{"BRIVEL_API_DOCS_BASE_URL",
                                      "Base URL for OpenAPI lookups used to resolve the latest version"};
constexpr cli::EnvRow kApiToken{"BRIVEL_API_TOKEN", "API token for authentication (overrides keychain)"};
constexpr cli::EnvRow kApiTokenOverride{"BRIVEL_API_TOKEN", "Override the token used for authentication"};
constexpr cli::EnvRow kApiVersion{"BRIVEL_API_VERSION", "Brivel-Version header to send (same as --brivel-version)"};
constexpr cli::EnvRow kBaseUrl{"BRIVEL_BASE_URL", "Base URL for workers requests (default varies by --env)"};
constexpr cli::EnvRow kEnv{"BRIVEL_ENV", "Environment to target: local, dev, stg, prod (same as --env)"};
constexpr cli::EnvRow kEnvSavedTokens{"BRIVEL_ENV",
                                      "Environment to target for saved workspace tokens (same as --env)"};
constexpr cli::EnvRow kEnvOtherCommands{"BRIVEL_ENV", "Environment to target for other CLI commands (same as --env)"};
constexpr cli::EnvRow kHome{"BRIVEL_HOME", "Override the CLI state root for cache and config"};
constexpr cli::EnvRow kKeyring{
    "BRIVEL_KEYRING", "Set to 0 to store auth in ~/.config/brivel/auth.json (owner-only) instead of the OS keychain"};
constexpr cli::EnvRow kWorkersConfigFile{"BRIVEL_WORKERS_CONFIG_FILE",
                                         "Path to workers.json config file (same as --workers-config-file)"};
constexpr cli::EnvRow kWorkspaceId{"BRIVEL_WORKSPACE_ID", "Workspace ID to operate on (overrides config default)"};
constexpr cli::EnvRow kXdgCache{"XDG_CACHE_HOME", "XDG base directory for cached OpenAPI specs (fallback)"};
constexpr cli::EnvRow kXdgConfig{"XDG_CONFIG_HOME", "XDG base directory for config/auth state (fallback)"};

cli::ValueParser worker_id_parser() { return shared::as_value_parser(&ids::parse_worker_id_arg); }

}  // namespace

cli::Arg worker_id_positional(std::string help) {
  return cli::Arg::positional("worker_id").value_parser(worker_id_parser()).help(std::move(help));
}

cli::Arg worker_id_option(std::string help) {
  return cli::Arg::option("worker_id").value_parser(worker_id_parser()).help(std::move(help));
}

cli::Arg unchecked_worker_id_positional(std::string help) {
  return cli::Arg::positional("worker_id").help(std::move(help));
}

cli::Arg yes_arg(std::string help) { return cli::Arg::flag("yes").help(std::move(help)); }

std::string standard_env_section() {
  // The env subcommands carry the same section; one text serves both.
  return shared::workers_env_long_help();
}

std::string webhooks_list_env_section() {
  return cli::env_section(kEnvTitle, {kApiBaseUrlNonLogin, kApiToken, kEnv, kKeyring, kWorkersConfigFile, kWorkspaceId},
                          kEnvNameWidth);
}

std::string make_env_section() {
  return cli::env_section(kEnvTitle,
                          {kApiBaseUrlPublic, kApiDocsBaseUrl, kApiTokenOverride, kApiVersion, kBaseUrl,
                           kEnvSavedTokens, kHome, kKeyring, kWorkersConfigFile, kWorkspaceId, kXdgCache, kXdgConfig},
                          kEnvNameWidth);
}

std::string sample_env_section() {
  return cli::env_section(kEnvTitle,
                          {kApiBaseUrlPublic, kApiDocsBaseUrl, kApiTokenOverride, kApiVersion, kEnvOtherCommands, kHome,
                           kXdgCache, kXdgConfig},
                          kEnvNameWidth);
}

}  // namespace brv::commands::workers
