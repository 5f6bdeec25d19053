/*
 * Builds the shared argument pieces of the workers commands: the --yes flag and the "Environment
 * Variables:" help sections. Each section except the standard one is put together by
 * cli::env_section from its own list of shared env rows, under one title and one name width. The
 * standard section reuses the text of the env subcommands.
 */
#include "commands/workers/common_args.h"

#include "cli/epilogue.h"
#include "commands/shared/env/env_args.h"
#include "commands/shared/env_help_rows.h"

namespace brv::commands::workers {

namespace {

constexpr const char* kEnvTitle = "Environment Variables:";
// Shared by every section built here, so variable names take the same width across the workers
// commands.
constexpr std::size_t kEnvNameWidth = 28;

using shared::env_rows::kApiBaseUrlNonLogin;
using shared::env_rows::kApiBaseUrlPublic;
using shared::env_rows::kApiDocsBaseUrl;
using shared::env_rows::kApiToken;
using shared::env_rows::kApiTokenOverride;
using shared::env_rows::kApiVersion;
// kBaseUrl, kHome and kXdgConfig are local short names for shared rows, held as constexpr copies;
// the other rows are brought in by using-declarations.
constexpr cli::EnvRow kBaseUrl = shared::env_rows::kWorkersBaseUrl;
using shared::env_rows::kEnv;
using shared::env_rows::kEnvSavedTokens;
using shared::env_rows::kEnvOtherCommands;
constexpr cli::EnvRow kHome = shared::env_rows::kHomeCacheAndConfig;
using shared::env_rows::kKeyring;
using shared::env_rows::kWorkersConfigFile;
using shared::env_rows::kWorkspaceId;
using shared::env_rows::kXdgCache;
constexpr cli::EnvRow kXdgConfig = shared::env_rows::kXdgConfigAuth;

}  // namespace

// Only the long form --yes is declared; the help text is the caller's.
cli::Arg yes_arg(std::string help) { return cli::Arg::flag("yes").help(std::move(help)); }

std::string standard_env_section() {
  // The env subcommands carry the same section; one text serves both.
  return shared::workers_env_long_help();
}

std::string webhooks_list_env_section() {
  // Six rows in the order listed; this section takes the non-login API base URL row in place of
  // the workers base URL row.
  return cli::env_section(kEnvTitle, {kApiBaseUrlNonLogin, kApiToken, kEnv, kKeyring, kWorkersConfigFile, kWorkspaceId},
                          kEnvNameWidth);
}

std::string make_env_section() {
  // Twelve rows in the order listed, among them the saved-tokens env row and the cache and config
  // directory rows.
  return cli::env_section(kEnvTitle,
                          {kApiBaseUrlPublic, kApiDocsBaseUrl, kApiTokenOverride, kApiVersion, kBaseUrl,
                           kEnvSavedTokens, kHome, kKeyring, kWorkersConfigFile, kWorkspaceId, kXdgCache, kXdgConfig},
                          kEnvNameWidth);
}

std::string sample_env_section() {
  // Eight rows; the env row here is the one for other commands, and there is no keyring, workers
  // file or workspace row.
  return cli::env_section(kEnvTitle,
                          {kApiBaseUrlPublic, kApiDocsBaseUrl, kApiTokenOverride, kApiVersion, kEnvOtherCommands, kHome,
                           kXdgCache, kXdgConfig},
                          kEnvNameWidth);
}

}  // namespace brv::commands::workers
