/*
 * Holds long-help rows as inline constexpr cli::EnvRow constants, each pairing a variable name
 * with a one-line description, so every file that includes the header shares one object per row.
 * Several variables have more than one row that differ only in text, and each command picks the
 * constant whose wording fits it.
 */
#pragma once

// The rows of the "Environment Variables:" sections of long help that more
// than one command shows, each written once. A command whose wording differs
// keeps its own row.

#include "cli/epilogue.h"

namespace brv::commands::shared::env_rows {

// There are two rows for BRIVEL_API_BASE_URL. They differ only in which requests the base URL is
// said to cover.
inline constexpr cli::EnvRow kApiBaseUrlNonLogin{"BRIVEL_API_BASE_URL",
                                                 "Base URL for non-login API requests (default varies by --env)"};
inline constexpr cli::EnvRow kApiBaseUrlPublic{"BRIVEL_API_BASE_URL",
                                               "Base URL for public API requests (default varies by --env)"};
inline constexpr cli::EnvRow kApiDocsBaseUrl{"BRIVEL_API_DOCS_BASE_URL",
                                             "Base URL for OpenAPI lookups used to resolve the latest version"};
// There are two token rows: one says the variable overrides the keychain, and the other says only
// that it overrides the token used.
inline constexpr cli::EnvRow kApiToken{"BRIVEL_API_TOKEN", "API token for authentication (overrides keychain)"};
inline constexpr cli::EnvRow kApiTokenOverride{"BRIVEL_API_TOKEN", "Override the token used for authentication"};
inline constexpr cli::EnvRow kAppsConfigFile{"BRIVEL_APPS_CONFIG_FILE",
                                             "Path to app.json config file (same as --apps-config-file)"};
inline constexpr cli::EnvRow kApiVersion{"BRIVEL_API_VERSION",
                                         "Brivel-Version header to send (same as --brivel-version)"};
inline constexpr cli::EnvRow kWorkersBaseUrl{"BRIVEL_BASE_URL",
                                             "Base URL for workers requests (default varies by --env)"};
// There are three rows for BRIVEL_ENV: the general one listing the accepted values, and two that
// name what the environment is chosen for.
inline constexpr cli::EnvRow kEnv{"BRIVEL_ENV", "Environment to target: local, dev, stg, prod (same as --env)"};
inline constexpr cli::EnvRow kEnvSavedTokens{"BRIVEL_ENV",
                                             "Environment to target for saved workspace tokens (same as --env)"};
inline constexpr cli::EnvRow kEnvOtherCommands{"BRIVEL_ENV",
                                               "Environment to target for other CLI commands (same as --env)"};
inline constexpr cli::EnvRow kExperimentsRavo{
    "BRIVEL_CLI_EXPERIMENTS", "Experiments to enable; set to ravo to enable this alpha (overrides user config)"};
// BRIVEL_HOME has two wordings: the config directory alone, or the state root for both cache and
// config.
inline constexpr cli::EnvRow kHomeConfigDir{"BRIVEL_HOME", "Override config directory path"};
inline constexpr cli::EnvRow kHomeCacheAndConfig{"BRIVEL_HOME", "Override the CLI state root for cache and config"};
inline constexpr cli::EnvRow kKeyring{
    "BRIVEL_KEYRING", "Set to 0 to store auth in ~/.config/brivel/auth.json (owner-only) instead of the OS keychain"};
inline constexpr cli::EnvRow kWorkersConfigFile{"BRIVEL_WORKERS_CONFIG_FILE",
                                                "Path to workers.json config file (same as --workers-config-file)"};
inline constexpr cli::EnvRow kWorkspaceId{"BRIVEL_WORKSPACE_ID",
                                          "Workspace ID to operate on (overrides config default)"};
// Each XDG row is described as a fallback.
inline constexpr cli::EnvRow kXdgCache{"XDG_CACHE_HOME", "XDG base directory for cached OpenAPI specs (fallback)"};
inline constexpr cli::EnvRow kXdgConfig{"XDG_CONFIG_HOME", "XDG base directory for config (fallback)"};
inline constexpr cli::EnvRow kXdgConfigAuth{"XDG_CONFIG_HOME", "XDG base directory for config/auth state (fallback)"};

}  // namespace brv::commands::shared::env_rows
