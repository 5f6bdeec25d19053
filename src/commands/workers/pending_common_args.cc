/*
 * Builds the argument definitions shared by the workers subcommands and the environment-variable
 * help sections shown after their long help. The worker ID builders differ only in kind
 * (positional or option) and in whether a value parser checks the ID. Each env section passes a
 * fixed list of name and description pairs to cli::env_section.
 */
#include "commands/workers/pending_common_args.h"

#include "cli/epilogue.h"
#include "commands/shared/env_command.h"
#include "commands/shared/value_adapters.h"
#include "ids/id_args.h"

namespace brv::commands::workers {

// Values go through parse_worker_id_arg, so a malformed ID is rejected while the command line is
// parsed.
cli::Arg worker_id_positional(std::string help) {
  return cli::Arg::positional("worker_id")
      .value_parser(shared::as_value_parser(&ids::parse_worker_id_arg))
      .help(std::move(help));
}

cli::Arg worker_id_option(std::string help) {
  return cli::Arg::option("worker_id")
      .value_parser(shared::as_value_parser(&ids::parse_worker_id_arg))
      .help(std::move(help));
}

// Unlike worker_id_positional, no value parser is attached, so whatever is typed is kept as the
// value, unchecked.
cli::Arg unchecked_worker_id_positional(std::string help) {
  return cli::Arg::positional("worker_id").help(std::move(help));
}

cli::Arg yes_arg(std::string help) { return cli::Arg::flag("yes").help(std::move(help)); }

// The section that the `runs` and `oauth` subcommands attach; its text comes from
// shared::workers_env_long_help.
std::string standard_env_section() { return shared::workers_env_long_help(); }

// Six variables in alphabetical order. Unlike make_env_section, it has no docs, version, home,
// workers base URL or XDG entries, and its token description mentions the keychain.
std::string webhooks_list_env_section() {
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

// The longest list, alphabetical like the others. It adds BRIVEL_BASE_URL for workers requests
// next to BRIVEL_API_BASE_URL for public API requests, plus the cache and config roots.
std::string make_env_section() {
  return cli::env_section(
      "Environment Variables:",
      {
          {"BRIVEL_API_BASE_URL", "Base URL for public API requests (default varies by --env)"},
          {"BRIVEL_API_DOCS_BASE_URL", "Base URL for OpenAPI lookups used to resolve the latest version"},
          {"BRIVEL_API_TOKEN", "Override the token used for authentication"},
          {"BRIVEL_API_VERSION", "Brivel-Version header to send (same as --brivel-version)"},
          {"BRIVEL_BASE_URL", "Base URL for workers requests (default varies by --env)"},
          {"BRIVEL_ENV", "Environment to target for saved workspace tokens (same as --env)"},
          {"BRIVEL_HOME", "Override the CLI state root for cache and config"},
          {"BRIVEL_KEYRING",
           "Set to 0 to store auth in ~/.config/brivel/auth.json (owner-only) instead of the OS keychain"},
          {"BRIVEL_WORKERS_CONFIG_FILE", "Path to workers.json config file (same as --workers-config-file)"},
          {"BRIVEL_WORKSPACE_ID", "Workspace ID to operate on (overrides config default)"},
          {"XDG_CACHE_HOME", "XDG base directory for cached OpenAPI specs (fallback)"},
          {"XDG_CONFIG_HOME", "XDG base directory for config/auth state (fallback)"},
      },
      28);
}

// The same entries as make_env_section minus the workers base URL, keyring, workers config file
// and workspace ID; here BRIVEL_ENV is described as targeting other CLI commands.
std::string sample_env_section() {
  return cli::env_section(
      "Environment Variables:",
      {
          {"BRIVEL_API_BASE_URL", "Base URL for public API requests (default varies by --env)"},
          {"BRIVEL_API_DOCS_BASE_URL", "Base URL for OpenAPI lookups used to resolve the latest version"},
          {"BRIVEL_API_TOKEN", "Override the token used for authentication"},
          {"BRIVEL_API_VERSION", "Brivel-Version header to send (same as --brivel-version)"},
          {"BRIVEL_ENV", "Environment to target for other CLI commands (same as --env)"},
          {"BRIVEL_HOME", "Override the CLI state root for cache and config"},
          {"XDG_CACHE_HOME", "XDG base directory for cached OpenAPI specs (fallback)"},
          {"XDG_CONFIG_HOME", "XDG base directory for config/auth state (fallback)"},
      },
      28);
}

}  // namespace brv::commands::workers
