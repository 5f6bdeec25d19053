#include "commands/api/api_args.h"

#include "cli/epilogue.h"
#include "cli/subcommand_table.h"
#include "config/env.h"
#include "platform/clock.h"
#include "public_api/api_version.h"
#include "public_api/completion_loader.h"

namespace brv::commands::api {

namespace {

// PATH candidates: the endpoint paths of the live or cached description.
std::vector<cli::Candidate> complete_path(std::string_view word) {
  static const config::ProcessEnv env;
  std::vector<cli::Candidate> out;
  for (public_api::CompletionEntry& entry : public_api::complete_api_paths(word, env, platform::system_clock())) {
    out.push_back(cli::Candidate{std::move(entry.value), std::move(entry.help)});
  }
  return out;
}

std::string docs_default_line(std::string_view lead) {
  return std::string(lead) + std::string(public_api::kDefaultDocsBaseUrl) + ")";
}

}  // namespace

std::string api_after_help() {
  std::string text;
  text += cli::heading("Request Body Sources:") + "\n";
  text +=
      "  The JSON request body comes from one of these sources:\n"
      "  - stdin JSON\n"
      "  - `-d, --data <JSON|@PATH|@->`\n"
      "  - inline body inputs such as `path=value` and `path:=json`\n"
      "\n";
  text += cli::heading("Request Input Syntax:") + "\n";
  text +=
      "  Extra arguments after <PATH> are parsed as inline request inputs.\n"
      "\n"
      "  Header:Value   Request header                 Accept:application/json\n"
      "  name==value    Query parameter                page_size==100\n"
      "  path=value     Body string assignment         parent[page_id]=abc123\n"
      "  path:=json     Body typed JSON assignment     archived:=true\n"
      "\n"
      "  Parser precedence:\n"
      "  1. path:=json\n"
      "  2. name==value\n"
      "  3. Header:Value\n"
      "  4. path=value\n"
      "\n"
      "  Body paths support nested objects and arrays:\n"
      "  properties[foo]=bar\n"
      "  properties[count]:=10\n"
      "  children[][paragraph][rich_text][0][text][content]=Hello\n"
      "\n"
      "  Method selection:\n"
      "  - GET by default\n"
      "  - POST automatically when stdin JSON, `--data`, or inline body inputs are present\n"
      "  - -X/--method always wins\n"
      "\n"
      "  Notes:\n"
      "  - Use := for numbers, booleans, arrays, objects, and null.\n"
      "  - Use = to always store a JSON string.\n"
      "  - Use `--data @body.json` to read JSON from a file.\n"
      "  - Use `--data @-` to read JSON from stdin as the `--data` source.\n"
      "  - `--data` and inline body inputs cannot be combined.\n"
      "  - Implicit stdin is ignored when either is provided.\n"
      "\n"
      "  Shell Completion:\n"
      "  - PATH completions come from the live or cached OpenAPI spec.\n"
      "  - -X/--method only suggests methods supported by the selected path.\n"
      "\n";
  text += cli::heading("Environment Variables:") + "\n";
  text += "  BRIVEL_API_BASE_URL         Base URL for public API requests (default varies by --env)\n";
  text += docs_default_line("  BRIVEL_API_DOCS_BASE_URL    Base URL for OpenAPI/docs lookups (default: ") + "\n";
  text +=
      "  BRIVEL_API_TOKEN            Override the token used for authentication\n"
      "  BRIVEL_API_VERSION          Brivel-Version header to send (same as --brivel-version)\n"
      "  BRIVEL_ENV                  Environment to target for other CLI commands (same as --env)\n"
      "  BRIVEL_HOME                 Override the CLI state root (`brv api` cache uses BRIVEL_HOME/cache)\n"
      "  BRIVEL_KEYRING              Set to 0 to store auth in ~/.config/brivel/auth.json (owner-only) instead of "
      "the OS keychain\n"
      "  BRIVEL_WORKERS_CONFIG_FILE  Path to workers.json config file (same as --workers-config-file)\n"
      "  BRIVEL_WORKSPACE_ID         Workspace ID override used by other CLI commands\n"
      "  XDG_CACHE_HOME              XDG base directory for cached OpenAPI specs (fallback)\n"
      "  XDG_CONFIG_HOME             XDG base directory for config/auth state (fallback)";
  return text;
}

std::string ls_after_help() {
  std::string text;
  text += cli::heading("Notes:") + "\n";
  text +=
      "  `brv api ls` reads the live public OpenAPI spec and does not require authentication.\n"
      "  It may use a cached copy of `openapi.json` when available.\n"
      "\n";
  text += cli::heading("Environment Variables:") + "\n";
  text += docs_default_line("  BRIVEL_API_DOCS_BASE_URL    Base URL for OpenAPI lookups (default: ") + "\n";
  text +=
      "  BRIVEL_HOME                 Override the CLI state root (`brv api ls` cache uses BRIVEL_HOME/cache)\n"
      "  XDG_CACHE_HOME              XDG base directory for cached OpenAPI specs (fallback)";
  return text;
}

cli::Command list_args_augment(cli::Command command) {
  return std::move(command)
      .disable_help_flag()
      .arg(cli::Arg::flag("json").help("Output the live endpoint index as JSON").conflicts_with("plain"))
      .arg(cli::Arg::flag("plain").help("Output as tab-separated values with no headers").conflicts_with("json"))
      .arg(cli::Arg::flag("help").short_name('h').help("Print help for `brv api ls`"))
      .after_long_help(ls_after_help());
}

cli::ParseResult<ListArgs> list_args_from_matches(const cli::Matches& matches) {
  return ListArgs{matches.flag("json"), matches.flag("plain"), matches.flag("help")};
}

namespace {

cli::ParseResult<ApiCommand> read_ls(const cli::Matches& matches) {
  BRV_TRY(ListArgs list, list_args_from_matches(matches));
  return ApiCommand(ApiCommandLs{std::move(list)});
}

constexpr cli::SubcommandRow<ApiCommand> kApiRows[] = {
    {"ls", [](cli::Command c) { return list_args_augment(std::move(c).about("List supported public API endpoints")); },
     &read_ls},
};
constexpr cli::SubcommandTable<ApiCommand> kApiTable{kApiRows};

}  // namespace

cli::Command args_augment(cli::Command command) {
  using cli::Arg;
  command.disable_help_flag().arg_required_else_help().subcommand_negates_reqs().after_help(api_after_help());
  return cli::add_subcommands(std::move(command), kApiTable)
      .arg(Arg::positional("path")
               .value_name("PATH")
               .help("The public Brivel API path to call")
               .completer(&complete_path))
      .arg(Arg::positional("inputs")
               .value_name("INPUT")
               .multiple()
               .help("Inline request inputs such as headers, query params, and body fields")
               .requires_arg("path")
               .conflicts_with("spec")
               .conflicts_with("docs"))
      .arg(Arg::option("data")
               .short_name('d')
               .value_name("JSON|@PATH|@-")
               .help("Use a JSON string, @path, or @- as the request body")
               .requires_arg("path")
               .conflicts_with("docs")
               .conflicts_with("spec"))
      .arg(Arg::option("method")
               .short_name('X')
               .value_name("METHOD")
               .help("Override the inferred HTTP method")
               .requires_arg("path"))
      .arg(Arg::flag("spec")
               .help("Print a reduced OpenAPI fragment for the selected endpoint")
               .requires_arg("path")
               .conflicts_with("docs"))
      .arg(Arg::flag("docs")
               .help("Print the full official markdown docs for the selected endpoint")
               .requires_arg("path")
               .conflicts_with("spec"))
      .arg(Arg::option("file")
               .value_name("PATH")
               .help("Read the file contents into a multipart `file` form field")
               .requires_arg("path")
               .conflicts_with("docs")
               .conflicts_with("spec"))
      // Only the option needs PATH: a value from BRIVEL_API_VERSION does not
      // bring the requirement into force, so `brv api ls` and `--help` work
      // with the variable set.
      .arg(Arg::option("brivel_version")
               .value_name("VERSION")
               .env("BRIVEL_API_VERSION")
               .help("Override the Brivel-Version header")
               .requires_arg("path"))
      .arg(Arg::flag("help").short_name('h').help("Print help for `brv api` or for a specific endpoint"));
}

cli::ParseResult<Args> args_from_matches(const cli::Matches& matches) {
  Args args;
  if (matches.subcommand() != nullptr) {
    BRV_TRY(args.command, cli::read_subcommand(matches, kApiTable));
  }
  args.path = matches.get_string("path");
  args.inputs = matches.get_many<std::string>("inputs");
  args.data = matches.get_string("data");
  args.method = matches.get_string("method");
  args.spec = matches.flag("spec");
  args.docs = matches.flag("docs");
  if (auto file = matches.get_string("file")) args.file = std::filesystem::path(*file);
  args.brivel_version = matches.get_string("brivel_version");
  args.help = matches.flag("help");
  return args;
}

}  // namespace brv::commands::api
