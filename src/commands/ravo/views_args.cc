/*
 * Builds the command-line shape of `brv ravo views`. Each argument record's command_line() binds
 * its fields to positional arguments, options and flags. Three subcommand tables map names to
 * those records, and kPropertiesTable and kJoinsTable are nested into kViewsTable as groups.
 * views_command_augment adds the whole tree to the caller's `views` node, and
 * views_command_from_matches reads the parsed matches back as one ViewsCommand alternative, going
 * through properties_command_from_matches or joins_command_from_matches for the groups. After-help
 * texts are assembled per subcommand from shared sections.
 */
#include "commands/ravo/views_args.h"

#include "cli/epilogue.h"
#include "cli/subcommand_table.h"
#include "commands/shared/output_mode_args.h"
#include "commands/shared/ravo_completion.h"
#include "commands/shared/value_adapters.h"
#include "commands/shared/value_parsers.h"
#include "ids/id_args.h"

namespace brv::commands::ravo {

namespace {

using cli::Arg;
using cli::Command;

// Each about text is also the first paragraph of its command's long_about (see the `get` and
// `detach-data-source` rows), so the short and long descriptions stay in step.
constexpr const char* kGetAbout = "Get one resolved saved view";
constexpr const char* kDetachAbout = "Stop a view from syncing into its Brivel database";

// join_sections keeps this order in the help: effect, prompt rules, retry behaviour, then the
// shared Ravo environment section.
std::string detach_after_help() {
  return cli::join_sections({
      cli::text_section("Effect:",
                        {
                            "The view stops syncing into its Brivel database. The database and its",
                            "pages stay, and their properties become editable in Brivel. The view",
                            "and its Ravo table are unchanged. There is no reattach.",
                        }),
      cli::text_section("Confirmation:",
                        {
                            "Without --yes it prompts with the view ID and defaults to no; --json and",
                            "--plain do not bypass the prompt. Piped, CI, and agent callers have no",
                            "terminal, so the command fails there unless --yes is passed.",
                        }),
      cli::text_section("Retries:",
                        {
                            "Detach is safe to repeat. If it fails partway, run it again to finish.",
                            "A view that is already detached reports `alreadyDetached`.",
                        }),
      ravo_env_section(),
  });
}

// The after-help of `joins create` and `joins update`. Resolving a target
// also reaches the public API, so its section names that API's variables too.
std::string target_resolution_after_help() {
  // Uses its own env_section in place of ravo_env_section(), with the rows in this fixed order and
  // names padded to kEnvNameWidth. Because `create` and `update` share this one text, the
  // "Updates:" rules also appear under `create`.
  return cli::join_sections({
      cli::text_section("Target Resolution:",
                        {
                            "--target-id is probed as both an Ravo table and a Brivel data source. A",
                            "Brivel database ID or a copied database link resolves to its underlying",
                            "data source before the join is saved. The command fails when the target",
                            "matches neither, and when it matches both.",
                        }),
      cli::text_section("Updates:",
                        {
                            "update replaces the target, keys, and selected properties. Pass the",
                            "complete property list. Properties omitted from this update are removed",
                            "from the join. The target can change within the same source type; switching",
                            "between Ravo and Brivel requires deleting and creating the join.",
                        }),
      cli::text_section("Keys and Projection:",
                        {
                            "Every key is a property or column ID: --left-key comes from the base view",
                            "(`brv ravo views get`), --right-key and --property from the target.",
                            "--property is repeatable and its values must be unique.",
                        }),
      cli::env_section(
          kEnvSectionTitle,
          {
              {"BRIVEL_API_BASE_URL",
               "Base URL for resolving Brivel database and data source targets (default varies by --env)"},
              kApiTokenRow,
              {"BRIVEL_API_VERSION", "Brivel-Version header for target resolution (same as --brivel-version)"},
              kBaseUrlRow,
              kExperimentsRow,
              kEnvRow,
              kKeyringRow,
              kWorkersConfigFileRow,
              kWorkspaceIdRow,
          },
          kEnvNameWidth),
  });
}

// The view ID is required, so a missing view fails at parse time, before any run. `views list`
// does not use this; it takes table_id instead.
Arg view_id_arg() { return Arg::positional("view_id").required().help("View ID"); }

// Wraps shared::parse_non_empty as a cli value parser. The records' field comments give the
// outcome: trimmed and never empty.
cli::ValueParser non_empty_parser() { return shared::as_value_parser(&shared::parse_non_empty); }

// Only this flag skips the prompt. The detach help states that --json and --plain do not.
Arg yes_arg() { return Arg::flag("yes").help("Skip the confirmation prompt"); }

// `properties`: Create, Delete.
constexpr cli::SubcommandRow<PropertiesCommand> kPropertiesRows[] = {
    cli::leaf<PropertiesCommand, CreateViewPropertyArgs>("create",
                                                         [](Command c) {
                                                           return std::move(c)
                                                               .after_long_help(ravo_env_section())
                                                               .about("Create a custom property");
                                                         }),
    cli::leaf<PropertiesCommand, DeleteViewPropertyArgs>("delete",
                                                         [](Command c) {
                                                           // `delete` gets the shared deletion after-help and
                                                           // the `rm` alias, while `create` only gets the Ravo
                                                           // env section.
                                                           return std::move(c)
                                                               .after_long_help(deletion_after_help())
                                                               .about("Delete a custom property")
                                                               .alias("rm");
                                                         }),
};
// The `properties` row of kViewsTable uses this one table both to add the group's subcommands and
// to read them back, so the help listing and parsing share its rows.
constexpr cli::SubcommandTable<PropertiesCommand> kPropertiesTable{kPropertiesRows};

// `joins`: list, create, update, delete in the help listing.
constexpr cli::SubcommandRow<JoinsCommand> kJoinsRows[] = {
    cli::leaf<JoinsCommand, ListViewJoins>("list",
                                           [](Command c) {
                                             // `joins list` reuses the ViewArgs record through the
                                             // ListViewJoins wrapper, so it takes the same
                                             // arguments as `views get`.
                                             return std::move(c)
                                                 .after_long_help(ravo_env_section())
                                                 .about("List saved joins and their selected properties")
                                                 .alias("ls");
                                           }),
    cli::leaf<JoinsCommand, CreateViewJoinArgs>("create",
                                                [](Command c) {
                                                  // `create` and `update` show the same
                                                  // target-resolution after-help.
                                                  return std::move(c)
                                                      .after_long_help(target_resolution_after_help())
                                                      .about("Create a join to an Ravo table or Brivel database");
                                                }),
    cli::leaf<JoinsCommand, UpdateViewJoinArgs>(
        "update",
        [](Command c) {
          return std::move(c)
              .after_long_help(target_resolution_after_help())
              .about("Replace a join's target, keys, and properties; keep its source type");
        }),
    cli::leaf<JoinsCommand, DeleteViewJoinArgs>("delete",
                                                [](Command c) {
                                                  // As with property delete, `rm` is an alias, and the
                                                  // deletion after-help is shared.
                                                  return std::move(c)
                                                      .after_long_help(deletion_after_help())
                                                      .about("Delete a view-owned join and its projected properties")
                                                      .alias("rm");
                                                }),
};
// This table plays the same two roles for `joins` that kPropertiesTable plays for `properties`.
constexpr cli::SubcommandTable<JoinsCommand> kJoinsTable{kJoinsRows};

// Passed to cli::read_as by the `properties` group row. It reads which properties leaf matched and
// returns that leaf's record as a PropertiesCommand.
cli::ParseResult<PropertiesCommand> properties_command_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kPropertiesTable);
}

// The `joins` counterpart: it turns the matched joins leaf into a JoinsCommand alternative.
cli::ParseResult<JoinsCommand> joins_command_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kJoinsTable);
}

}  // namespace

// table_id is a required positional kept exactly as typed; the output flags come from the shared
// output-mode bindings.
cli::Bindings<ViewListArgs> ViewListArgs::command_line() {
  return {
      cli::bind(&ViewListArgs::table_id, Arg::positional("table_id").required().help("Table ID")),
      cli::bind(&ViewListArgs::output, shared::output_flags()),
  };
}

// Nests ViewArgs' own bindings under the `args` field rather than declaring them again, so `get`
// takes exactly the arguments of `joins list`.
cli::Bindings<GetView> GetView::command_line() { return {cli::bind(&GetView::args, ViewArgs::command_line())}; }

cli::Bindings<ListViewJoins> ListViewJoins::command_line() {
  return {cli::bind(&ListViewJoins::args, ViewArgs::command_line())};
}

// The option named column_type is typed as `--type` through long_name. The bindings do not enforce
// the pairing of --type with --related-collection-id; that rule is left to
// validate_view_property_args. The collection ID's completer offers related collections from Ravo.
cli::Bindings<CreateViewPropertyArgs> CreateViewPropertyArgs::command_line() {
  using Args = CreateViewPropertyArgs;
  return {
      cli::bind(&Args::view_id, view_id_arg()),
      cli::bind(&Args::name, Arg::option("name").required().value_parser(non_empty_parser()).help("Human-readable property name")),
      cli::bind(&Args::column_type, shared::enum_arg<shared::ColumnTypeArg>(
                                        Arg::option("column_type").long_name("type").required().help("Property type"))),
      cli::bind(&Args::related_collection_id,
                Arg::option("related_collection_id")
                    .value_name("COLLECTION_ID")
                    .value_parser(shared::as_value_parser(&ids::parse_collection_id_arg))
                    .completer(&shared::complete_ravo_related_collections)
                    .help("Required non-nil collection UUID for relation and array-relation properties")),
      cli::bind(&Args::output, shared::output_flags()),
  };
}

// Both IDs are required. --yes and the output flags are optional.
cli::Bindings<DeleteViewPropertyArgs> DeleteViewPropertyArgs::command_line() {
  using Args = DeleteViewPropertyArgs;
  return {
      cli::bind(&Args::view_id, view_id_arg()),
      cli::bind(&Args::property_id, Arg::positional("property_id").required().help("Custom property ID")),
      cli::bind(&Args::yes, yes_arg()),
      cli::bind(&Args::output, shared::output_flags()),
  };
}

// view_id is the only positional; every other input is a named option. --property maps to
// selected_property_ids and is both required and repeatable, so at least one value is present.
// --brivel-version is declared inline rather than by shared::brivel_version_arg(), so its help
// speaks of target resolution. It uses the same option name and the same BRIVEL_API_VERSION
// fallback.
cli::Bindings<CreateViewJoinArgs> CreateViewJoinArgs::command_line() {
  using Args = CreateViewJoinArgs;
  return {
      cli::bind(&Args::view_id, view_id_arg()),
      cli::bind(&Args::target_id, Arg::option("target_id")
                                      .required()
                                      .value_parser(shared::as_value_parser(&shared::parse_join_target))
                                      .help("Ravo table ID, Brivel database ID or URL, or data source ID to join as the right "
                                "side")),
      cli::bind(&Args::left_key, Arg::option("left_key").required().value_parser(non_empty_parser()).help("Base-view property ID used as the left join key")),
      cli::bind(&Args::right_key,
                Arg::option("right_key").required().value_parser(non_empty_parser()).help("Target column or property ID used as the right join key")),
      cli::bind(&Args::selected_property_ids,
                Arg::option("selected_property_ids")
                    .long_name("property")
                    .value_name("PROPERTY_ID")
                    .required()
                    .multiple()
                    .value_parser(non_empty_parser())
                    .help("Target column or property ID to project; repeat for multiple IDs")),
      cli::bind(&Args::brivel_version,
                Arg::option("brivel_version")
                    .value_name("VERSION")
                    .env("BRIVEL_API_VERSION")
                    .help("Brivel API version used while resolving database and data source targets")),
      cli::bind(&Args::output, shared::output_flags()),
  };
}

// Reuses every create binding for the nested `join` record and binds join_id after them. An update
// therefore accepts exactly the create options plus the join ID.
cli::Bindings<UpdateViewJoinArgs> UpdateViewJoinArgs::command_line() {
  return {
      cli::bind(&UpdateViewJoinArgs::join, CreateViewJoinArgs::command_line()),
      cli::bind(&UpdateViewJoinArgs::join_id,
                Arg::positional("join_id").required().help("Join ID from `views joins list`")),
  };
}

// Same shape as property delete: two required IDs, --yes, then the output flags.
cli::Bindings<DeleteViewJoinArgs> DeleteViewJoinArgs::command_line() {
  using Args = DeleteViewJoinArgs;
  return {
      cli::bind(&Args::view_id, view_id_arg()),
      cli::bind(&Args::join_id, Arg::positional("join_id").required().help("Join ID")),
      cli::bind(&Args::yes, yes_arg()),
      cli::bind(&Args::output, shared::output_flags()),
  };
}

// The view ID is kept as typed even when it is a link. No confirmation happens here; --yes is only
// recorded for the run.
cli::Bindings<DetachViewDataSourceArgs> DetachViewDataSourceArgs::command_line() {
  using Args = DetachViewDataSourceArgs;
  return {
      cli::bind(&Args::view_id, view_id_arg()),
      cli::bind(&Args::yes, yes_arg()),
      cli::bind(&Args::output, shared::output_flags()),
  };
}

namespace {

// list, get and detach-data-source are leaf rows. properties and joins are group rows written out
// by hand: the builder adds the nested table's subcommands and marks the node as a group, and
// cli::read_as turns the nested enumeration into a ViewsCommand alternative.
constexpr cli::SubcommandRow<ViewsCommand> kViewsRows[] = {
    cli::leaf<ViewsCommand, ViewListArgs>("list",
                                          [](Command c) {
                                            return std::move(c)
                                                .after_long_help(ravo_env_section())
                                                .about("List the saved views for a table")
                                                .alias("ls");
                                          }),
    cli::leaf<ViewsCommand, GetView>(
        "get",
        [](Command c) {
          return std::move(c)
              .after_long_help(ravo_env_section())
              .about(kGetAbout)
              .long_about(std::string(kGetAbout) +
                          "\n\nIncludes related collection IDs in human and plain output and column config in JSON.");
        }),
    {"properties",
     [](Command c) {
       // The group gets only an about text here. Its children's help comes from their own rows in
       // kPropertiesTable.
       return cli::subcommand_group(cli::add_subcommands(std::move(c), kPropertiesTable)).about("Manage custom properties on a view");
     },
     cli::read_as<ViewsCommand, &properties_command_from_matches>},
    {"joins",
     [](Command c) { return cli::subcommand_group(cli::add_subcommands(std::move(c), kJoinsTable)).about("Manage view-owned joins"); },
     cli::read_as<ViewsCommand, &joins_command_from_matches>},
    cli::leaf<ViewsCommand, DetachViewDataSourceArgs>(
        "detach-data-source",
        [](Command c) {
          // The long about adds one sentence about the pages to the shared about. The full effect
          // is given in detach_after_help.
          return std::move(c)
              .after_long_help(detach_after_help())
              .about(kDetachAbout)
              .long_about(std::string(kDetachAbout) + "\n\nThe database's pages stay and become editable in Brivel.");
        }),
};
// views_command_augment and views_command_from_matches both use this table, so every subcommand
// added to the `views` node can also be read back.
constexpr cli::SubcommandTable<ViewsCommand> kViewsTable{kViewsRows};

}  // namespace

// Only the subcommands are added. The node's own about and its required-subcommand settings come
// from the caller.
cli::Command views_command_augment(cli::Command views) { return cli::add_subcommands(std::move(views), kViewsTable); }

cli::ParseResult<ViewsCommand> views_command_from_matches(const cli::Matches& matches) {
  // For a group row, reading delegates to that row's reader, so a nested leaf comes back wrapped
  // in its group's enumeration.
  return cli::read_subcommand(matches, kViewsTable);
}

}  // namespace brv::commands::ravo
