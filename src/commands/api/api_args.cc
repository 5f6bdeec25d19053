/*
 * Declares the `brv api` command line and its single subcommand `ls` through bound records, and
 * builds their after-help texts. args_augment disables the built-in help flag, attaches the help
 * text, registers the `ls` row of kApiTable as a deferred subcommand and declares the Args
 * bindings. args_from_matches later reads those bindings. Their last step, read_api_subcommand,
 * reads `ls` through the same table. PATH completion asks the cached or live endpoint list for
 * candidates.
 */
#include "commands/api/api_args.h"

#include "cli/epilogue.h"
#include "cli/subcommand_table.h"
#include "commands/shared/output_mode_args.h"
#include "completions/path_completion.h"
#include "completions/request_context.h"
#include "config/env.h"
#include "platform/clock.h"
#include "public_api/api_version.h"
#include "public_api/completion_loader.h"

namespace brv::commands::api {

namespace {

// PATH candidates: the endpoint paths of the cached or live description.
std::vector<cli::Candidate> complete_path(std::string_view word) {
  std::vector<cli::Candidate> out;
  // Each entry is taken by non-const reference so its value and help strings can be moved into a
  // Candidate, keeping the returned order.
  for (public_api::CompletionEntry& entry :
       public_api::complete_api_paths(word, completions::completion_env(), platform::system_clock())) {
    out.push_back(cli::Candidate{std::move(entry.value), std::move(entry.help)});
  }
  return out;
}

// Appends the default docs base URL and a closing parenthesis, so `lead` must end in "(default: ";
// both help texts pass such a lead and add the newline themselves.
std::string docs_default_line(std::string_view lead) {
  return std::string(lead) + std::string(public_api::kDefaultDocsBaseUrl) + ")";
}

}  // namespace

// Each section is a heading line followed by text indented two spaces; the last variable line has
// no newline, so the text ends without one.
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
  // Only this line is built at run time, since its default comes from
  // public_api::kDefaultDocsBaseUrl rather than a literal.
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

// Same layout as api_after_help with a shorter variable list, likewise ending without a newline.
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

// Help is an ordinary flag stored in `help`, because the `ls` row disables the built-in help flag;
// run prints the long help itself when it is set.
cli::Bindings<ListArgs> ListArgs::command_line() {
  return {
      cli::bind(&ListArgs::output, shared::output_flags("Output the live endpoint index as JSON")),
      cli::bind(&ListArgs::help, cli::Arg::flag("help").short_name('h').help("Print help for `brv api ls`")),
  };
}

namespace {

// The single row: `read` reads an ApiCommandLs record and lifts it into the ApiCommand variant,
// and `declare` adds that record's bindings before `build` sets the about text, disables the
// built-in help flag and attaches ls_after_help.
constexpr cli::SubcommandRow<ApiCommand> kApiRows[] = {
    {"ls",
     [](cli::Command c) {
       return std::move(c).about("List supported public API endpoints").disable_help_flag().after_long_help(
           ls_after_help());
     },
     &cli::read_as<ApiCommand, &cli::read_args<ApiCommandLs>>, &cli::declare_args<ApiCommandLs>},
};
// add_subcommands and read_api_subcommand both use this view, so a subcommand is read only when
// its name matches a row; any other name gives unknown_subcommand_error.
constexpr cli::SubcommandTable<ApiCommand> kApiTable{kApiRows};

// The optional `ls` subcommand, read when it was given.
cli::ParseResult<Args> read_api_subcommand(Args args, const cli::Matches& matches) {
  // Without a subcommand, args is returned unchanged and `command` stays empty, which run treats
  // as the path forms.
  if (matches.subcommand() != nullptr) {
    // On failure the error is returned as is; on success the lifted ApiCommandLs becomes
    // `command`.
    BRV_TRY(args.command, cli::read_subcommand(matches, kApiTable));
  }
  return args;
}

}  // namespace

cli::Bindings<ApiCommandLs> ApiCommandLs::command_line() {
  // The `ls` node's arguments are exactly those of ListArgs, read into the `args` member.
  return {cli::bind(&ApiCommandLs::args, ListArgs::command_line())};
}

// Each argument except help requires PATH. Inline inputs, --data and --file conflict with --spec
// and --docs, which also conflict with each other. --method stays allowed with them because the
// docs and fragment forms use it to pick an operation. After the bindings are read,
// read_api_subcommand adds the `ls` subcommand.
cli::Bindings<Args> Args::command_line() {
  using cli::Arg;
  return cli::Bindings<Args>{
      cli::bind(&Args::path, Arg::positional("path")
                                 .value_name("PATH")
                                 .help("The public Brivel API path to call")
                                 .completer(&complete_path)),
      cli::bind(&Args::inputs, Arg::positional("inputs")
                                   .value_name("INPUT")
                                   .multiple()
                                   .help("Inline request inputs such as headers, query params, and body fields")
                                   .requires_arg("path")
                                   .conflicts_with("spec")
                                   .conflicts_with("docs")),
      cli::bind(&Args::data, Arg::option("data")
                                 .short_name('d')
                                 .value_name("JSON|@PATH|@-")
                                 .help("Use a JSON string, @path, or @- as the request body")
                                 .completer(&completions::complete_at_file_or_stdin)
                                 .requires_arg("path")
                                 .conflicts_with("docs")
                                 .conflicts_with("spec")),
      cli::bind(&Args::method, Arg::option("method")
                                   .short_name('X')
                                   .value_name("METHOD")
                                   .help("Override the inferred HTTP method")
                                   .requires_arg("path")),
      cli::bind(&Args::spec, Arg::flag("spec")
                                 .help("Print a reduced OpenAPI fragment for the selected endpoint")
                                 .requires_arg("path")
                                 .conflicts_with("docs")),
      cli::bind(&Args::docs, Arg::flag("docs")
                                 .help("Print the full official markdown docs for the selected endpoint")
                                 .requires_arg("path")
                                 .conflicts_with("spec")),
      cli::bind(&Args::file, Arg::option("file")
                                 .value_name("PATH")
                                 .value_kind(cli::ValueKind::File)
                                 .help("Read the file contents into a multipart `file` form field")
                                 .requires_arg("path")
                                 .conflicts_with("docs")
                                 .conflicts_with("spec")),
      // Only the option needs PATH: a value from BRIVEL_API_VERSION does not
      // bring the requirement into force, so `brv api ls` and `--help` work
      // with the variable set.
      cli::bind(&Args::brivel_version, Arg::option("brivel_version")
                                           .value_name("VERSION")
                                           .env("BRIVEL_API_VERSION")
                                           .help("Override the Brivel-Version header")
                                           .requires_arg("path")),
      cli::bind(&Args::help,
                Arg::flag("help").short_name('h').help("Print help for `brv api` or for a specific endpoint")),
  }
      .then(&read_api_subcommand);
}

// Help is handled as the record's own `help` flag, so the built-in one is disabled; the after-help
// text is built once, when the node is augmented.
cli::Command args_augment(cli::Command command) {
  command.disable_help_flag().arg_required_else_help().subcommand_negates_reqs().after_help(api_after_help());
  // The `ls` row is only registered here and built when first reached, while the Args bindings are
  // declared on the api node at once.
  return cli::declare_args<Args>(cli::add_subcommands(std::move(command), kApiTable));
}

// Reading the bindings also runs read_api_subcommand, so a given `ls` is part of the result.
cli::ParseResult<Args> args_from_matches(const cli::Matches& matches) { return cli::read_args<Args>(matches); }

}  // namespace brv::commands::api
