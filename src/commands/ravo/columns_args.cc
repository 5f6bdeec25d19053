/*
 * Defines the command-line shape of the five `brv ravo columns` subcommands. Each argument
 * record's command_line binds positional IDs, flags and options to its fields. A constant
 * subcommand table ties each record to its name, about text and long help. Augmenting the
 * `columns` node and reading its matches both use that one table, so the parsed ColumnsCommand
 * alternative comes from the same rows that defined the subcommands. Long help is built from
 * titled sections joined by cli::join_sections, with the shared Ravo environment section last.
 */
#include "commands/ravo/columns_args.h"

#include <initializer_list>

#include "cli/epilogue.h"
#include "cli/subcommand_table.h"
#include "commands/shared/output_mode_args.h"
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
  // Lines are indented by two spaces under the heading, but an empty line stays empty: title "A:"
  // with lines "x" and "" gives "A:\n  x\n".
  std::string out(title);
  for (std::string_view line : lines) {
    out += '\n';
    if (!line.empty()) out += "  ";
    out += line;
  }
  return out;
}

// Long help for optimize covers the response fields, what the indexes cover, and how --dry-run,
// --wait and --timeout behave. Its headings use plain_section rather than the cli::text_section
// that create uses.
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

// Long help for unoptimize states what is removed and that --yes skips the prompt.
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

// Long help for create explains the split between name and title, select options, mutability,
// relation targets, and a retry rule that matches the hint from add_outcome_hint.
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
// Only optimize and unoptimize offer completion of known table IDs; create, update and delete take
// the plain argument.
Arg completed_table_id_arg() { return table_id_arg().completer(&shared::complete_ravo_table_ids); }

// The two IDs every subcommand but `create` starts with, bound to the
// record's `table_id` and `column_id`.
template <typename Args>
cli::Bindings<Args> column_ref(Arg table_id) {
  // Every caller lists these two bindings first, so <TABLE_ID> comes before <COLUMN_ID> on the
  // command line.
  return {
      cli::bind(&Args::table_id, std::move(table_id)),
      cli::bind(&Args::column_id, Arg::positional("column_id").required().help("Column ID")),
  };
}

}  // namespace

// Example: " red = Bright red=ish " gives name "red" and title "Bright red=ish". "=Red" and "red="
// are refused as empty, and "red" is refused for lacking '='.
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

cli::Bindings<OptimizeColumnArgs> OptimizeColumnArgs::command_line() {
  using Args = OptimizeColumnArgs;
  // --dry-run and --wait exclude each other, and --timeout is accepted only alongside --wait. Its
  // default is the text form of kDefaultOptimizeTimeoutSeconds, the same 300 the record starts
  // with.
  return {
      column_ref<Args>(completed_table_id_arg()),
      cli::bind(&Args::dry_run,
                Arg::flag("dry_run")
                    .conflicts_with("wait")
                    .help("Show required indexes and their current status without changing anything")),
      cli::bind(&Args::wait, Arg::flag("wait").help("Wait until all required indexes are ready")),
      cli::bind(&Args::timeout,
                Arg::option("timeout")
                    .default_value(std::to_string(kDefaultOptimizeTimeoutSeconds))
                    .value_parser(shared::as_value_parser(&parse_positive_u64))
                    .requires_arg("wait")
                    .help("Maximum wait in seconds; a timeout does not cancel the background build")),
      cli::bind(&Args::output, shared::output_flags()),
  };
}

cli::Bindings<UnoptimizeColumnArgs> UnoptimizeColumnArgs::command_line() {
  using Args = UnoptimizeColumnArgs;
  // Unoptimize binds the same two IDs with table completion, plus --yes for the confirmation and
  // the shared output flags.
  return {
      column_ref<Args>(completed_table_id_arg()),
      cli::bind(&Args::yes,
                Arg::flag("yes").help("Skip confirmation; this removes optimization indexes, not column data")),
      cli::bind(&Args::output, shared::output_flags()),
  };
}

cli::Bindings<CreateColumnArgs> CreateColumnArgs::command_line() {
  using Args = CreateColumnArgs;
  // Create takes the table ID without completion and has no column ID. The column_type field is
  // exposed as --type and the options field as the repeatable --option. Mutability falls back to
  // "read-only", which must be a spelling that enum_arg accepts. Which flags go with which types
  // is not declared here; validate_column_create_args checks that at run time.
  return {
      cli::bind(&Args::table_id, table_id_arg()),
      cli::bind(&Args::name, Arg::option("name").required().help("Stable column name")),
      cli::bind(&Args::title, Arg::option("title").required().help("Human-readable column title")),
      cli::bind(&Args::column_type, shared::enum_arg<shared::ColumnTypeArg>(
                                        Arg::option("column_type").long_name("type").required().help("Column type"))),
      cli::bind(&Args::related_collection_id,
                Arg::option("related_collection_id")
                    .value_name("COLLECTION_ID")
                    .value_parser(shared::as_value_parser(&ids::parse_collection_id_arg))
                    .completer(&shared::complete_ravo_related_collections)
                    .help("Required non-nil collection UUID for relation and array-relation columns")),
      cli::bind(&Args::mutability,
                shared::enum_arg<shared::ColumnMutabilityArg>(
                    Arg::option("mutability").default_value("read-only").help("Whether cells in the column can be updated"))),
      cli::bind(&Args::options,
                Arg::option("options")
                    .long_name("option")
                    .value_name("NAME=TITLE")
                    .multiple()
                    .value_parser(shared::as_value_parser(&parse_select_option))
                    .help("Select option as stable-name=Display title; repeat for multiple options; requires "
                          "--type select or multi-select")),
      cli::bind(&Args::output, shared::output_flags()),
  };
}

cli::Bindings<UpdateColumnArgs> UpdateColumnArgs::command_line() {
  using Args = UpdateColumnArgs;
  // Update needs both IDs and a required --title, and no other column property has a flag here.
  return {
      column_ref<Args>(table_id_arg()),
      cli::bind(&Args::title, Arg::option("title").required().help("New human-readable column title")),
      cli::bind(&Args::output, shared::output_flags()),
  };
}

cli::Bindings<DeleteColumnArgs> DeleteColumnArgs::command_line() {
  using Args = DeleteColumnArgs;
  // Delete adds --yes, which the run passes to confirm_destructive.
  return {
      column_ref<Args>(table_id_arg()),
      cli::bind(&Args::yes, Arg::flag("yes").help("Skip the confirmation prompt")),
      cli::bind(&Args::output, shared::output_flags()),
  };
}

namespace {

// One row per subcommand, in the same order as the ColumnsCommand alternatives. Each lambda sets
// the long help and the about text on the generated command.
constexpr cli::SubcommandRow<ColumnsCommand> kColumnsRows[] = {
    cli::leaf<ColumnsCommand, OptimizeColumnArgs>("optimize",
                                                  [](Command c) {
                                                    return std::move(c)
                                                        .after_long_help(optimize_after_help())
                                                        .about("Make a column faster for supported filters and sorting");
                                                  }),
    cli::leaf<ColumnsCommand, UnoptimizeColumnArgs>(
        "unoptimize",
        [](Command c) {
          return std::move(c)
              .after_long_help(unoptimize_after_help())
              .about("Remove a column's optimization indexes while preserving its data");
        }),
    cli::leaf<ColumnsCommand, CreateColumnArgs>(
        "create", [](Command c) { return std::move(c).after_long_help(create_after_help()).about("Create a column"); }),
    cli::leaf<ColumnsCommand, UpdateColumnArgs>("update",
                                                [](Command c) {
                                                  return std::move(c)
                                                      .after_long_help(ravo_env_section())
                                                      .about("Update a column's display title");
                                                }),
    cli::leaf<ColumnsCommand, DeleteColumnArgs>("delete",
                                                [](Command c) {
                                                  // Delete reuses the shared deletion help and also
                                                  // answers to `rm`.
                                                  return std::move(c)
                                                      .after_long_help(deletion_after_help())
                                                      .about("Delete a column")
                                                      .alias("rm");
                                                }),
};
// The table over the rows is constexpr and is shared by both functions below.
constexpr cli::SubcommandTable<ColumnsCommand> kColumnsTable{kColumnsRows};

}  // namespace

// Adds each row's subcommand, with its name and alias, as listed in kColumnsTable.
cli::Command columns_command_augment(cli::Command columns) {
  return cli::add_subcommands(std::move(columns), kColumnsTable);
}

// Reads the chosen subcommand back through the same table, so a match becomes the record of the
// row that defined it.
cli::ParseResult<ColumnsCommand> columns_command_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kColumnsTable);
}

}  // namespace brv::commands::ravo
