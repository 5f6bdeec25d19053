#include "commands/workers/custom_blocks_args.h"

#include "cli/epilogue.h"
#include "cli/subcommand_table.h"
#include "commands/shared/query_args.h"
#include "commands/shared/value_adapters.h"
#include "commands/workers/common_args.h"
#include "ids/id_args.h"

namespace brv::commands::workers::custom_block {

namespace {

constexpr const char* kBrivelVersionHelp = "Override the Brivel-Version header";

cli::Arg brivel_version_arg() {
  return cli::Arg::option("brivel_version").value_name("VERSION").env("BRIVEL_API_VERSION").help(kBrivelVersionHelp);
}

std::string make_long_help() {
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

std::string sample_long_help() {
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

}  // namespace

std::vector<cli::Candidate> complete_custom_block_template_id(std::string_view /*current*/) { return {}; }

std::vector<cli::Candidate> complete_at_file_path(std::string_view /*current*/) { return {}; }

namespace quickstart {

cli::Command args_augment(cli::Command command) {
  return std::move(command)
      .arg(cli::Arg::positional("template")
               .required()
               .completer(&complete_custom_block_template_id)
               .help("Custom block template ID from brivel-cookbook"))
      .arg(cli::Arg::positional("directory").help(
          "Directory to create the project in (defaults to the current directory)"))
      .arg(cli::Arg::option("name").help("Worker name (defaults to the template ID)"))
      .arg(json_arg(kJsonLocalPathHelp))
      .arg(plain_arg(kPlainWithoutHeadersHelp))
      .after_long_help(standard_env_section());
}

cli::ParseResult<Args> args_from_matches(const cli::Matches& matches) {
  Args args;
  BRV_TRY(args.template_, cli::get_required<std::string>(matches, "template"));
  args.directory = matches.get_string("directory");
  args.name = matches.get_string("name");
  args.json = matches.flag("json");
  args.plain = matches.flag("plain");
  return args;
}

}  // namespace quickstart

namespace dev {

cli::Command args_augment(cli::Command command) {
  return std::move(command)
      .arg(shared::path_arg(cli::Arg::positional("path").help("Path to the worker directory [default: .]")))
      .arg(cli::Arg::option("port")
               .value_parser(cli::ranged<std::uint16_t>(1, 65535))
               .help("Port for the dev shell and its blocks"))
      .arg(json_only_arg(kJsonStartupHelp))
      .arg(cli::Arg::positional("passthrough")
               .last()
               .multiple()
               .raw()
               .help("Extra arguments forwarded verbatim to ruzuvu-zideri-ved-eduzu"))
      .after_long_help(
          "With --json, read the startup record from stdout as soon as it arrives. Logs go to stderr. The dev shell "
          "keeps running after a ready record. See docs/HIDDEN.md for the record format.");
}

cli::ParseResult<Args> args_from_matches(const cli::Matches& matches) {
  Args args;
  args.path = shared::get_path(matches, "path");
  if (const std::uint16_t* port = matches.get_one<std::uint16_t>("port")) args.port = *port;
  args.json = matches.flag("json");
  for (cli::OsString& word : matches.get_many<cli::OsString>("passthrough")) {
    args.passthrough.push_back(std::move(word.bytes));
  }
  return args;
}

}  // namespace dev

namespace make {

cli::Command args_augment(cli::Command command) {
  return std::move(command)
      .arg(cli::Arg::option("target")
               .value_name("ID_OR_URL")
               .value_parser(shared::as_value_parser(&ids::parse_target_arg))
               .help("Page or block ID or URL to receive or configure the instance"))
      .arg(cli::Arg::option("key").help("Deployed custom block capability key"))
      .arg(cli::Arg::option("bindings")
               .value_name("JSON|@PATH")
               .completer(&complete_at_file_path)
               .help("Instance bindings as a JSON array or @path; [] clears existing overrides"))
      .arg(brivel_version_arg())
      .arg(json_arg())
      .arg(plain_arg())
      .after_long_help(make_long_help());
}

}  // namespace make

cli::ParseResult<make::Args> read_custom_block_make_args(const cli::Matches& matches) {
  make::Args args;
  if (const ids::TargetRef* target = matches.get_one<ids::TargetRef>("target")) args.target = *target;
  args.key = matches.get_string("key");
  args.bindings = matches.get_string("bindings");
  args.brivel_version = matches.get_string("brivel_version");
  args.json = matches.flag("json");
  args.plain = matches.flag("plain");
  return args;
}

namespace sample {

cli::Command args_augment(cli::Command command) {
  command
      .arg(cli::Arg::positional("id")
               .required()
               .value_name("ID_OR_URL")
               .value_parser(shared::as_value_parser(&ids::parse_database_or_data_source_arg))
               .help("Data source ID, database ID, or Brivel URL"))
      .arg(cli::Arg::option("limit")
               .default_value("10")
               .value_parser(shared::as_value_parser(&shared::parse_sample_limit))
               .help("Maximum number of sample rows to include (1-50)"))
      .arg(cli::Arg::flag("schema_only")
               .conflicts_with("row_only")
               .conflicts_with("limit")
               .conflicts_with("sort")
               .conflicts_with("filter")
               .conflicts_with("filter_file")
               .help("Sample the schema only, without rows"))
      .arg(cli::Arg::flag("row_only").help("Sample rows only, without the schema"));
  shared::add_sort_and_filter_args(command);
  return std::move(command)
      .arg(shared::path_arg(cli::Arg::option("out").value_name("FILE").help(
          "Target file for the local JSON data source (default: data/<key>.json)")))
      .arg(cli::Arg::flag("overwrite").help("Overwrite the target file instead of appending or erroring"))
      .arg(brivel_version_arg())
      .after_long_help(sample_long_help());
}

cli::ParseResult<Args> args_from_matches(const cli::Matches& matches) {
  Args args;
  BRV_TRY(args.id, cli::get_required<std::string>(matches, "id"));
  BRV_TRY(args.limit, cli::get_required<std::uint64_t>(matches, "limit"));
  args.schema_only = matches.flag("schema_only");
  args.row_only = matches.flag("row_only");
  args.sort = matches.get_many<shared::SortSpec>("sort");
  args.filter = matches.get_string("filter");
  args.filter_file = shared::get_path(matches, "filter_file");
  args.out = shared::get_path(matches, "out");
  args.overwrite = matches.flag("overwrite");
  args.brivel_version = matches.get_string("brivel_version");
  return args;
}

}  // namespace sample

namespace {

constexpr cli::SubcommandRow<CustomBlocksCommand> kCustomBlocksRows[] = {
    {"quickstart",
     [](cli::Command c) {
       return quickstart::args_augment(std::move(c)).about("Build a template worker and download its source project");
     },
     cli::read_as<CustomBlocksCommand, &quickstart::args_from_matches>},
    {"dev",
     [](cli::Command c) {
       return dev::args_augment(std::move(c)).about("Run a local dev shell for the custom blocks in a worker");
     },
     cli::read_as<CustomBlocksCommand, &dev::args_from_matches>},
    {"make",
     [](cli::Command c) {
       return make::args_augment(std::move(c)).about("Create or configure an instance of a deployed custom block");
     },
     cli::read_as<CustomBlocksCommand, &read_custom_block_make_args>},
    {"sample",
     [](cli::Command c) {
       return sample::args_augment(std::move(c)).about("Sample a data source into a local JSON data source file");
     },
     cli::read_as<CustomBlocksCommand, &sample::args_from_matches>},
};
constexpr cli::SubcommandTable<CustomBlocksCommand> kCustomBlocksTable{kCustomBlocksRows};

}  // namespace

cli::Command custom_blocks_commands_augment(cli::Command parent) {
  return cli::add_subcommands(std::move(parent), kCustomBlocksTable);
}

cli::ParseResult<CustomBlocksCommand> custom_blocks_commands_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kCustomBlocksTable);
}

}  // namespace brv::commands::workers::custom_block
