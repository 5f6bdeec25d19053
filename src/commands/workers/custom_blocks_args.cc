/*
 * Defines the command-line surface of the four customblocks subcommands. Each Args::command_line()
 * ties struct fields to cli::Arg definitions, and the long_help() functions assemble after-help
 * text from cli text sections. kCustomBlocksRows pairs each subcommand name with its Args type and
 * about text, and kCustomBlocksTable wraps that list. custom_blocks_commands_augment uses the
 * table to add the subcommands to a parent command. custom_blocks_commands_from_matches uses the
 * same table to turn parsed matches back into the CustomBlocksCommand variant, so a row changed
 * there affects building and reading alike.
 */
#include "commands/workers/custom_blocks_args.h"

#include "cli/epilogue.h"
#include "cli/subcommand_table.h"
#include "commands/shared/query_args.h"
#include "commands/shared/value_adapters.h"
#include "commands/workers/common_args.h"
#include "completions/path_completion.h"
#include "completions/request_context.h"
#include "ids/id_args.h"
#include "templates/catalog.h"

namespace brv::commands::workers::custom_block {

namespace {

constexpr const char* kBrivelVersionHelp = "Override the Brivel-Version header";

// Shared by make and sample, so both take the option with the same value name, help and
// BRIVEL_API_VERSION environment fallback.
cli::Arg brivel_version_arg() {
  return cli::Arg::option("brivel_version").value_name("VERSION").env("BRIVEL_API_VERSION").help(kBrivelVersionHelp);
}

}  // namespace

// The bindings section comes first, then the make environment section, joined by
// cli::join_sections.
std::string make::long_help() {
  const std::string bindings = cli::text_section(
      "Bindings:",
      {
          "--bindings accepts a JSON array or @path.",
          "Each entry has key, data_source_id, and optional property_ids_by_key.",
          "Supplied bindings replace instance overrides. Omit the flag to preserve them; [] clears them.",
          "Use a data source ID, not a database ID. Run `brv datasources resolve <database-id>` to find it.",
      });
  const std::string env = make_env_section();
  return cli::join_sections({bindings, env});
}

// Three sections in order: the examples, the notes on the default data/<key>.json target and on
// appending, then the sample environment section.
std::string sample::long_help() {
  const std::string examples = cli::text_section(
      "Examples:",
      {
          "brv workers customblocks sample <url-or-data-source-id>",
          "brv workers customblocks sample <database-url> --limit 5 --sort \"Name desc\"",
          "brv workers customblocks sample <data-source-id> --schema-only",
          "brv workers customblocks sample <data-source-id> --out src/data/tasks.json --overwrite",
      });
  const std::string notes = cli::text_section(
      "Notes:",
      {
          "Writes data/<key>.json by default, where <key> is the slugged data source name.",
          "Pass --out /dev/stdout to print the data source instead of writing a file.",
          "Appends when the sampled schema matches the file; schema conflicts require --overwrite.",
          "Rows already present in the file (same id) are skipped, so re-sampling is idempotent.",
      });
  const std::string env = sample_env_section();
  return cli::join_sections({examples, notes, env});
}

// Passes the typed prefix and the environment from completions::completion_env() to the template
// catalogue's completer; used by quickstart's template positional.
std::vector<cli::Candidate> complete_custom_block_template_id(std::string_view current) {
  return templates::complete_custom_block_template_ids(current, completions::completion_env());
}

// template is the only required argument. directory and name stay unset when omitted, and output
// uses the JSON-local-path and plain-without-headers help texts.
cli::Bindings<quickstart::Args> quickstart::Args::command_line() {
  return {
      cli::bind(&Args::template_, cli::Arg::positional("template")
                                      .required()
                                      .completer(&complete_custom_block_template_id)
                                      .help("Custom block template ID from brivel-cookbook")),
      cli::bind(&Args::directory, cli::Arg::positional("directory").value_kind(cli::ValueKind::Directory).help(
                                      "Directory to create the project in (defaults to the current directory)")),
      cli::bind(&Args::name, cli::Arg::option("name").help("Worker name (defaults to the template ID)")),
      cli::bind(&Args::output, output_flags(kJsonLocalPathHelp, kPlainWithoutHeadersHelp)),
  };
}

// port is parsed as a uint16_t limited to 1..65535, so 0 is rejected at parse time. passthrough is
// marked last, multiple and raw, so the trailing words reach the field unparsed and in order.
cli::Bindings<dev::Args> dev::Args::command_line() {
  return {
      cli::bind(&Args::path,
                shared::path_arg(cli::Arg::positional("path").value_kind(cli::ValueKind::Directory).help("Path to the worker directory [default: .]"))),
      cli::bind(&Args::port, cli::Arg::option("port")
                                 .value_parser(cli::ranged<std::uint16_t>(1, 65535))
                                 .help("Port for the dev shell and its blocks")),
      cli::bind(&Args::json, json_only_arg(kJsonStartupHelp)),
      cli::bind(&Args::passthrough, cli::Arg::positional("passthrough")
                                        .last()
                                        .multiple()
                                        .raw()
                                        .help("Extra arguments forwarded verbatim to ruzuvu-zideri-ved-eduzu")),
  };
}

// A single paragraph rather than cli sections; it says where the startup record and the logs
// appear.
std::string dev::long_help() {
  return "With --json, read the startup record from stdout as soon as it arrives. Logs go to stderr. The dev shell "
         "keeps running after a ready record. See docs/HIDDEN.md for the record format.";
}

// target goes through ids::parse_target_arg, so a page or block ID or URL arrives already parsed
// as a TargetRef. bindings stays the raw text the user typed; the command reads the JSON or @path
// later.
cli::Bindings<make::Args> make::Args::command_line() {
  return {
      cli::bind(&Args::target, cli::Arg::option("target")
                                   .value_name("ID_OR_URL")
                                   .value_parser(shared::as_value_parser(&ids::parse_target_arg))
                                   .help("Page or block ID or URL to receive or configure the instance")),
      cli::bind(&Args::key, cli::Arg::option("key").help("Deployed custom block capability key")),
      cli::bind(&Args::bindings, cli::Arg::option("bindings")
                                     .value_name("JSON|@PATH")
                                     .completer(&completions::complete_at_file)
                                     .help("Instance bindings as a JSON array or @path; [] clears existing overrides")),
      cli::bind(&Args::brivel_version, brivel_version_arg()),
      cli::bind(&Args::output, output_flags()),
  };
}

// limit defaults to "10" and is checked by shared::parse_sample_limit. schema_only conflicts with
// row_only, limit, sort, filter and filter_file, so a schema-only run keeps their defaults. The
// sort and filter bindings come from shared::sort_and_filter<Args>().
cli::Bindings<sample::Args> sample::Args::command_line() {
  return {
      cli::bind(&Args::id, cli::Arg::positional("id")
                               .required()
                               .value_name("ID_OR_URL")
                               .value_parser(shared::as_value_parser(&ids::parse_database_or_data_source_arg))
                               .help("Data source ID, database ID, or Brivel URL")),
      cli::bind(&Args::limit, cli::Arg::option("limit")
                                  .default_value("10")
                                  .value_parser(shared::as_value_parser(&shared::parse_sample_limit))
                                  .help("Maximum number of sample rows to include (1-50)")),
      cli::bind(&Args::schema_only, cli::Arg::flag("schema_only")
                                        .conflicts_with("row_only")
                                        .conflicts_with("limit")
                                        .conflicts_with("sort")
                                        .conflicts_with("filter")
                                        .conflicts_with("filter_file")
                                        .help("Sample the schema only, without rows")),
      cli::bind(&Args::row_only, cli::Arg::flag("row_only").help("Sample rows only, without the schema")),
      shared::sort_and_filter<Args>(),
      cli::bind(&Args::out, shared::path_arg(cli::Arg::option("out").value_name("FILE").help(
                                "Target file for the local JSON data source (default: data/<key>.json)"))),
      cli::bind(&Args::overwrite,
                cli::Arg::flag("overwrite").help("Overwrite the target file instead of appending or erroring")),
      cli::bind(&Args::brivel_version, brivel_version_arg()),
  };
}

namespace {

// Each row pairs a subcommand name with its alternative in CustomBlocksCommand and a builder that
// sets the about text and the long help.
constexpr cli::SubcommandRow<CustomBlocksCommand> kCustomBlocksRows[] = {
    cli::leaf<CustomBlocksCommand, quickstart::Args>("quickstart", [](cli::Command c) {
      // quickstart's long help is the standard environment section; the other three rows use their
      // own long_help functions.
      return std::move(c)
          .about("Build a template worker and download its source project")
          .after_long_help(standard_env_section());
    }),
    cli::leaf<CustomBlocksCommand, dev::Args>("dev", [](cli::Command c) {
      return std::move(c)
          .about("Run a local dev shell for the custom blocks in a worker")
          .after_long_help(dev::long_help());
    }),
    cli::leaf<CustomBlocksCommand, make::Args>("make", [](cli::Command c) {
      return std::move(c)
          .about("Create or configure an instance of a deployed custom block")
          .after_long_help(make::long_help());
    }),
    cli::leaf<CustomBlocksCommand, sample::Args>("sample", [](cli::Command c) {
      return std::move(c)
          .about("Sample a data source into a local JSON data source file")
          .after_long_help(sample::long_help());
    }),
};
// One table serves both augment and from_matches, which keeps the subcommand names and Args types
// in step.
constexpr cli::SubcommandTable<CustomBlocksCommand> kCustomBlocksTable{kCustomBlocksRows};

}  // namespace

// Takes ownership of parent and returns it with the four leaves from kCustomBlocksTable attached.
cli::Command custom_blocks_commands_augment(cli::Command parent) {
  return cli::add_subcommands(std::move(parent), kCustomBlocksTable);
}

// Finds the chosen subcommand in matches and builds the matching CustomBlocksCommand alternative
// from that row's bindings.
cli::ParseResult<CustomBlocksCommand> custom_blocks_commands_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kCustomBlocksTable);
}

}  // namespace brv::commands::workers::custom_block
