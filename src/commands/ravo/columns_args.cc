#include "commands/ravo/columns_args.h"

#include <initializer_list>

#include "cli/epilogue.h"
#include "cli/subcommand_table.h"
#include "commands/shared/ravo_completion.h"
#include "commands/shared/value_adapters.h"
#include "ids/id_args.h"
#include "ids/id_text.h"

namespace brv::commands::ravo {

namespace {

using cli::Arg;
using cli::Command;

// A section whose heading is written without styling: the heading line, then
// each line after two spaces.
std::string plain_section(std::string_view title, std::initializer_list<std::string_view> lines) {
  std::string out(title);
  for (std::string_view line : lines) {
    out += '\n';
    if (!line.empty()) out += "  ";
    out += line;
  }
  return out;
}

std::string optimize_after_help() {
  return cli::join_sections({
      plain_section("Response:",
                    {
                        "JSON has tableId, columnId, ready, and indexes. Each index has id when",
                        "assigned, name, accessMethod, target, and status.",
                    }),
      plain_section("Coverage:",
                    {
                        "Creates or reuses the indexes for supported filters and sorting.",
                        "Select and multi-select columns may need two indexes. Text search and",
                        "substring filters are not covered. Compound view optimization is separate.",
                    }),
      plain_section("Execution:",
                    {
                        "Runs by default. --dry-run only reads the plan and current build status.",
                        "--wait polls until ready; --timeout sets the wait budget in seconds.",
                        "A timeout does not cancel the background build. Repeat optimize to retry.",
                    }),
      ravo_env_section(),
  });
}

std::string unoptimize_after_help() {
  return cli::join_sections({
      plain_section("Confirmation:",
                    {
                        "Removes only the column optimization indexes, preserving column data and",
                        "unrelated indexes. Use --yes to skip confirmation. Repeating is safe.",
                    }),
      ravo_env_section(),
  });
}

std::string create_after_help() {
  return cli::join_sections({
      cli::text_section("Names and Titles:",
                        {
                            "--name is a stable identifier that cannot be changed later; --title is",
                            "mutable display text that `brv ravo columns update` rewrites. Each",
                            "--option NAME=TITLE pair splits the same way, and NAME is what row",
                            "values and select filters use.",
                        }),
      cli::text_section("Select Options:",
                        {
                            "--option is repeatable and valid only with --type select or",
                            "multi-select. No imperative command changes a column's options after",
                            "creation; use a table declaration (`brv ravo tables plan`).",
                        }),
      cli::text_section("Mutability:",
                        {
                            "--mutability defaults to read-only and records whether a column's cells",
                            "may be updated after they are written. Changing it later is a",
                            "declaration change (`brv ravo tables plan`), not a `columns update`.",
                        }),
      cli::text_section("Related Collection:",
                        {
                            "--related-collection-id is required for relation and",
                            "array-relation columns. It restricts values to rows in that Brivel",
                            "collection. Pass a non-nil collection UUID; dashed or dashless IDs are",
                            "normalized to lowercase dashed form. Change it later with a table",
                            "declaration. Successful column creation and `tables get` calls cache",
                            "related collection IDs for",
                            "shell completion in the selected workspace.",
                        }),
      cli::text_section("Retries:",
                        {
                            "If the response is lost the outcome is unknown. Read",
                            "`brv ravo tables get <TABLE_ID>` before retrying.",
                        }),
      ravo_env_section(),
  });
}

// `<TABLE_ID>`; only `optimize` and `unoptimize` complete it.
Arg table_id_arg() { return Arg::positional("table_id").required().help("Table ID"); }
Arg completed_table_id_arg() { return table_id_arg().completer(&shared::complete_ravo_table_ids); }
Arg column_id_arg() { return Arg::positional("column_id").required().help("Column ID"); }

// The two IDs every subcommand but `create` starts with.
struct ColumnRef {
  std::string table_id;
  std::string column_id;
};

cli::ParseResult<ColumnRef> read_column_ref(const cli::Matches& matches) {
  ColumnRef ref;
  BRV_TRY(ref.table_id, read_text(matches, "table_id"));
  BRV_TRY(ref.column_id, read_text(matches, "column_id"));
  return ref;
}

}  // namespace

ids::ParsedArg<SelectOption> parse_select_option(std::string_view text) {
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    return ids::refuse_arg<SelectOption>("select options must use the stable-name=Display title format");
  }
  SelectOption option{std::string(ids::trim_white_space(text.substr(0, equals))),
                      std::string(ids::trim_white_space(text.substr(equals + 1)))};
  if (option.name.empty() || option.title.empty()) {
    return ids::refuse_arg<SelectOption>("select option names and titles cannot be empty");
  }
  return ids::ParsedArg<SelectOption>(std::move(option));
}

cli::Command optimize_column_args_augment(cli::Command command) {
  return output_args_augment(
             std::move(command)
                 .arg(completed_table_id_arg())
                 .arg(column_id_arg())
                 .arg(Arg::flag("dry_run")
                          .conflicts_with("wait")
                          .help("Show required indexes and their current status without changing anything"))
                 .arg(Arg::flag("wait").help("Wait until all required indexes are ready"))
                 .arg(Arg::option("timeout")
                          .default_value(std::to_string(kDefaultOptimizeTimeoutSeconds))
                          .value_parser(shared::as_value_parser(&parse_positive_u64))
                          .requires_arg("wait")
                          .help("Maximum wait in seconds; a timeout does not cancel the background build")))
      .after_long_help(optimize_after_help());
}

cli::ParseResult<OptimizeColumnArgs> optimize_column_args_from_matches(const cli::Matches& matches) {
  OptimizeColumnArgs args;
  BRV_TRY(ColumnRef ref, read_column_ref(matches));
  args.table_id = std::move(ref.table_id);
  args.column_id = std::move(ref.column_id);
  args.dry_run = matches.flag("dry_run");
  args.wait = matches.flag("wait");
  BRV_TRY(args.timeout, cli::get_required<std::uint64_t>(matches, "timeout"));
  BRV_TRY(args.output, output_args_from_matches(matches));
  return args;
}

cli::Command unoptimize_column_args_augment(cli::Command command) {
  return output_args_augment(
             std::move(command)
                 .arg(completed_table_id_arg())
                 .arg(column_id_arg())
                 .arg(Arg::flag("yes").help("Skip confirmation; this removes optimization indexes, not column data")))
      .after_long_help(unoptimize_after_help());
}

cli::ParseResult<UnoptimizeColumnArgs> unoptimize_column_args_from_matches(const cli::Matches& matches) {
  UnoptimizeColumnArgs args;
  BRV_TRY(ColumnRef ref, read_column_ref(matches));
  args.table_id = std::move(ref.table_id);
  args.column_id = std::move(ref.column_id);
  args.yes = matches.flag("yes");
  BRV_TRY(args.output, output_args_from_matches(matches));
  return args;
}

cli::Command create_column_args_augment(cli::Command command) {
  return output_args_augment(
             std::move(command)
                 .arg(table_id_arg())
                 .arg(Arg::option("name").required().help("Stable column name"))
                 .arg(Arg::option("title").required().help("Human-readable column title"))
                 .arg(shared::enum_arg<shared::ColumnTypeArg>(
                     Arg::option("column_type").long_name("type").required().help("Column type")))
                 .arg(Arg::option("related_collection_id")
                          .value_name("COLLECTION_ID")
                          .value_parser(shared::as_value_parser(&ids::parse_collection_id_arg))
                          .completer(&shared::complete_ravo_related_collections)
                          .help("Required non-nil collection UUID for relation and array-relation columns"))
                 .arg(shared::enum_arg<shared::ColumnMutabilityArg>(
                     Arg::option("mutability")
                         .default_value("read-only")
                         .help("Whether cells in the column can be updated")))
                 .arg(Arg::option("options")
                          .long_name("option")
                          .value_name("NAME=TITLE")
                          .multiple()
                          .value_parser(shared::as_value_parser(&parse_select_option))
                          .help("Select option as stable-name=Display title; repeat for multiple options; requires "
                                "--type select or multi-select")))
      .after_long_help(create_after_help());
}

cli::ParseResult<CreateColumnArgs> create_column_args_from_matches(const cli::Matches& matches) {
  CreateColumnArgs args;
  BRV_TRY(args.table_id, read_text(matches, "table_id"));
  BRV_TRY(args.name, read_text(matches, "name"));
  BRV_TRY(args.title, read_text(matches, "title"));
  BRV_TRY(args.column_type, cli::get_required<shared::ColumnTypeArg>(matches, "column_type"));
  args.related_collection_id = matches.get_string("related_collection_id");
  BRV_TRY(args.mutability, cli::get_required<shared::ColumnMutabilityArg>(matches, "mutability"));
  args.options = matches.get_many<SelectOption>("options");
  BRV_TRY(args.output, output_args_from_matches(matches));
  return args;
}

cli::Command update_column_args_augment(cli::Command command) {
  return output_args_augment(std::move(command)
                                 .arg(table_id_arg())
                                 .arg(column_id_arg())
                                 .arg(Arg::option("title").required().help("New human-readable column title")))
      .after_long_help(ravo_env_section());
}

cli::ParseResult<UpdateColumnArgs> update_column_args_from_matches(const cli::Matches& matches) {
  UpdateColumnArgs args;
  BRV_TRY(ColumnRef ref, read_column_ref(matches));
  args.table_id = std::move(ref.table_id);
  args.column_id = std::move(ref.column_id);
  BRV_TRY(args.title, read_text(matches, "title"));
  BRV_TRY(args.output, output_args_from_matches(matches));
  return args;
}

cli::Command delete_column_args_augment(cli::Command command) {
  return output_args_augment(std::move(command)
                                 .arg(table_id_arg())
                                 .arg(column_id_arg())
                                 .arg(Arg::flag("yes").help("Skip the confirmation prompt")))
      .after_long_help(deletion_after_help());
}

cli::ParseResult<DeleteColumnArgs> delete_column_args_from_matches(const cli::Matches& matches) {
  DeleteColumnArgs args;
  BRV_TRY(ColumnRef ref, read_column_ref(matches));
  args.table_id = std::move(ref.table_id);
  args.column_id = std::move(ref.column_id);
  args.yes = matches.flag("yes");
  BRV_TRY(args.output, output_args_from_matches(matches));
  return args;
}

namespace {

constexpr cli::SubcommandRow<ColumnsCommand> kColumnsRows[] = {
    {"optimize",
     [](Command c) {
       return optimize_column_args_augment(std::move(c))
           .about("Make a column faster for supported filters and sorting");
     },
     cli::read_as<ColumnsCommand, &optimize_column_args_from_matches>},
    {"unoptimize",
     [](Command c) {
       return unoptimize_column_args_augment(std::move(c))
           .about("Remove a column's optimization indexes while preserving its data");
     },
     cli::read_as<ColumnsCommand, &unoptimize_column_args_from_matches>},
    {"create", [](Command c) { return create_column_args_augment(std::move(c)).about("Create a column"); },
     cli::read_as<ColumnsCommand, &create_column_args_from_matches>},
    {"update",
     [](Command c) { return update_column_args_augment(std::move(c)).about("Update a column's display title"); },
     cli::read_as<ColumnsCommand, &update_column_args_from_matches>},
    {"delete", [](Command c) { return delete_column_args_augment(std::move(c)).about("Delete a column").alias("rm"); },
     cli::read_as<ColumnsCommand, &delete_column_args_from_matches>},
};
constexpr cli::SubcommandTable<ColumnsCommand> kColumnsTable{kColumnsRows};

}  // namespace

cli::Command columns_command_augment(cli::Command columns) {
  return cli::add_subcommands(std::move(columns), kColumnsTable);
}

cli::ParseResult<ColumnsCommand> columns_command_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kColumnsTable);
}

}  // namespace brv::commands::ravo
