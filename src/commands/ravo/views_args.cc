#include "commands/ravo/views_args.h"

#include "cli/epilogue.h"
#include "cli/subcommand_table.h"
#include "commands/shared/ravo_completion.h"
#include "commands/shared/value_adapters.h"
#include "commands/shared/value_parsers.h"
#include "ids/id_args.h"

namespace brv::commands::ravo {

namespace {

using cli::Arg;
using cli::Command;

constexpr const char* kGetAbout = "Get one resolved saved view";
constexpr const char* kDetachAbout = "Stop a view from syncing into its Brivel database";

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

Arg view_id_arg() { return Arg::positional("view_id").required().help("View ID"); }

cli::ValueParser non_empty_parser() { return shared::as_value_parser(&shared::parse_non_empty); }

Arg yes_arg() { return Arg::flag("yes").help("Skip the confirmation prompt"); }

// `properties`: Create, Delete.
constexpr cli::SubcommandRow<PropertiesCommand> kPropertiesRows[] = {
    {"create",
     [](Command c) { return create_view_property_args_augment(std::move(c)).about("Create a custom property"); },
     cli::read_as<PropertiesCommand, &create_view_property_args_from_matches>},
    {"delete",
     [](Command c) {
       return delete_view_property_args_augment(std::move(c)).about("Delete a custom property").alias("rm");
     },
     cli::read_as<PropertiesCommand, &delete_view_property_args_from_matches>},
};
constexpr cli::SubcommandTable<PropertiesCommand> kPropertiesTable{kPropertiesRows};

// `joins`: list, create, update, delete in the help listing.
constexpr cli::SubcommandRow<JoinsCommand> kJoinsRows[] = {
    {"list",
     [](Command c) {
       return view_args_augment(std::move(c)).about("List saved joins and their selected properties").alias("ls");
     },
     cli::read_as<JoinsCommand, &view_args_from_matches>},
    {"create",
     [](Command c) {
       return create_view_join_args_augment(std::move(c)).about("Create a join to an Ravo table or Brivel database");
     },
     cli::read_as<JoinsCommand, &create_view_join_args_from_matches>},
    {"update",
     [](Command c) {
       return update_view_join_args_augment(std::move(c))
           .about("Replace a join's target, keys, and properties; keep its source type");
     },
     cli::read_as<JoinsCommand, &update_view_join_args_from_matches>},
    {"delete",
     [](Command c) {
       return delete_view_join_args_augment(std::move(c))
           .about("Delete a view-owned join and its projected properties")
           .alias("rm");
     },
     cli::read_as<JoinsCommand, &delete_view_join_args_from_matches>},
};
constexpr cli::SubcommandTable<JoinsCommand> kJoinsTable{kJoinsRows};

cli::ParseResult<PropertiesCommand> properties_command_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kPropertiesTable);
}

cli::ParseResult<JoinsCommand> joins_command_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kJoinsTable);
}

}  // namespace

cli::Command view_list_args_augment(cli::Command command) {
  return output_args_augment(std::move(command).arg(Arg::positional("table_id").required().help("Table ID")))
      .after_long_help(ravo_env_section());
}

cli::ParseResult<ViewListArgs> view_list_args_from_matches(const cli::Matches& matches) {
  ViewListArgs args;
  BRV_TRY(args.table_id, read_text(matches, "table_id"));
  BRV_TRY(args.output, output_args_from_matches(matches));
  return args;
}

cli::Command create_view_property_args_augment(cli::Command command) {
  return output_args_augment(
             std::move(command)
                 .arg(view_id_arg())
                 .arg(Arg::option("name").required().value_parser(non_empty_parser()).help(
                     "Human-readable property name"))
                 .arg(shared::enum_arg<shared::ColumnTypeArg>(
                     Arg::option("column_type").long_name("type").required().help("Property type")))
                 .arg(Arg::option("related_collection_id")
                          .value_name("COLLECTION_ID")
                          .value_parser(shared::as_value_parser(&ids::parse_collection_id_arg))
                          .completer(&shared::complete_ravo_related_collections)
                          .help("Required non-nil collection UUID for relation and array-relation properties")))
      .after_long_help(ravo_env_section());
}

cli::ParseResult<CreateViewPropertyArgs> create_view_property_args_from_matches(const cli::Matches& matches) {
  CreateViewPropertyArgs args;
  BRV_TRY(args.view_id, read_text(matches, "view_id"));
  BRV_TRY(args.name, read_text(matches, "name"));
  BRV_TRY(args.column_type, cli::get_required<shared::ColumnTypeArg>(matches, "column_type"));
  args.related_collection_id = matches.get_string("related_collection_id");
  BRV_TRY(args.output, output_args_from_matches(matches));
  return args;
}

cli::Command delete_view_property_args_augment(cli::Command command) {
  return output_args_augment(std::move(command)
                                 .arg(view_id_arg())
                                 .arg(Arg::positional("property_id").required().help("Custom property ID"))
                                 .arg(yes_arg()))
      .after_long_help(deletion_after_help());
}

cli::ParseResult<DeleteViewPropertyArgs> delete_view_property_args_from_matches(const cli::Matches& matches) {
  DeleteViewPropertyArgs args;
  BRV_TRY(args.view_id, read_text(matches, "view_id"));
  BRV_TRY(args.property_id, read_text(matches, "property_id"));
  args.yes = matches.flag("yes");
  BRV_TRY(args.output, output_args_from_matches(matches));
  return args;
}

cli::Command create_view_join_args_augment(cli::Command command) {
  return output_args_augment(
             std::move(command)
                 .arg(view_id_arg())
                 .arg(Arg::option("target_id")
                          .required()
                          .value_parser(shared::as_value_parser(&shared::parse_join_target))
                          .help("Ravo table ID, Brivel database ID or URL, or data source ID to join as the right "
                                "side"))
                 .arg(Arg::option("left_key").required().value_parser(non_empty_parser()).help(
                     "Base-view property ID used as the left join key"))
                 .arg(Arg::option("right_key").required().value_parser(non_empty_parser()).help(
                     "Target column or property ID used as the right join key"))
                 .arg(Arg::option("selected_property_ids")
                          .long_name("property")
                          .value_name("PROPERTY_ID")
                          .required()
                          .multiple()
                          .value_parser(non_empty_parser())
                          .help("Target column or property ID to project; repeat for multiple IDs"))
                 .arg(Arg::option("brivel_version")
                          .value_name("VERSION")
                          .env("BRIVEL_API_VERSION")
                          .help("Brivel API version used while resolving database and data source targets")))
      .after_long_help(target_resolution_after_help());
}

cli::ParseResult<CreateViewJoinArgs> create_view_join_args_from_matches(const cli::Matches& matches) {
  CreateViewJoinArgs args;
  BRV_TRY(args.view_id, read_text(matches, "view_id"));
  BRV_TRY(args.target_id, read_text(matches, "target_id"));
  BRV_TRY(args.left_key, read_text(matches, "left_key"));
  BRV_TRY(args.right_key, read_text(matches, "right_key"));
  args.selected_property_ids = matches.get_many<std::string>("selected_property_ids");
  args.brivel_version = matches.get_string("brivel_version");
  BRV_TRY(args.output, output_args_from_matches(matches));
  return args;
}

cli::Command update_view_join_args_augment(cli::Command command) {
  return create_view_join_args_augment(std::move(command))
      .arg(Arg::positional("join_id").required().help("Join ID from `views joins list`"));
}

cli::ParseResult<UpdateViewJoinArgs> update_view_join_args_from_matches(const cli::Matches& matches) {
  UpdateViewJoinArgs args;
  BRV_TRY(args.join, create_view_join_args_from_matches(matches));
  BRV_TRY(args.join_id, read_text(matches, "join_id"));
  return args;
}

cli::Command delete_view_join_args_augment(cli::Command command) {
  return output_args_augment(std::move(command)
                                 .arg(view_id_arg())
                                 .arg(Arg::positional("join_id").required().help("Join ID"))
                                 .arg(yes_arg()))
      .after_long_help(deletion_after_help());
}

cli::ParseResult<DeleteViewJoinArgs> delete_view_join_args_from_matches(const cli::Matches& matches) {
  DeleteViewJoinArgs args;
  BRV_TRY(args.view_id, read_text(matches, "view_id"));
  BRV_TRY(args.join_id, read_text(matches, "join_id"));
  args.yes = matches.flag("yes");
  BRV_TRY(args.output, output_args_from_matches(matches));
  return args;
}

cli::Command detach_view_data_source_args_augment(cli::Command command) {
  return output_args_augment(std::move(command).arg(view_id_arg()).arg(yes_arg()))
      .after_long_help(detach_after_help());
}

cli::ParseResult<DetachViewDataSourceArgs> detach_view_data_source_args_from_matches(const cli::Matches& matches) {
  DetachViewDataSourceArgs args;
  BRV_TRY(args.view_id, read_text(matches, "view_id"));
  args.yes = matches.flag("yes");
  BRV_TRY(args.output, output_args_from_matches(matches));
  return args;
}

namespace {

constexpr cli::SubcommandRow<ViewsCommand> kViewsRows[] = {
    {"list",
     [](Command c) {
       return view_list_args_augment(std::move(c)).about("List the saved views for a table").alias("ls");
     },
     cli::read_as<ViewsCommand, &view_list_args_from_matches>},
    {"get",
     [](Command c) {
       return view_args_augment(std::move(c))
           .about(kGetAbout)
           .long_about(std::string(kGetAbout) +
                       "\n\nIncludes related collection IDs in human and plain output and column config in JSON.");
     },
     cli::read_as<ViewsCommand, &view_args_from_matches>},
    {"properties",
     [](Command c) {
       return group(cli::add_subcommands(std::move(c), kPropertiesTable)).about("Manage custom properties on a view");
     },
     cli::read_as<ViewsCommand, &properties_command_from_matches>},
    {"joins",
     [](Command c) { return group(cli::add_subcommands(std::move(c), kJoinsTable)).about("Manage view-owned joins"); },
     cli::read_as<ViewsCommand, &joins_command_from_matches>},
    {"detach-data-source",
     [](Command c) {
       return detach_view_data_source_args_augment(std::move(c))
           .about(kDetachAbout)
           .long_about(std::string(kDetachAbout) + "\n\nThe database's pages stay and become editable in Brivel.");
     },
     cli::read_as<ViewsCommand, &detach_view_data_source_args_from_matches>},
};
constexpr cli::SubcommandTable<ViewsCommand> kViewsTable{kViewsRows};

}  // namespace

cli::Command views_command_augment(cli::Command views) { return cli::add_subcommands(std::move(views), kViewsTable); }

cli::ParseResult<ViewsCommand> views_command_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kViewsTable);
}

}  // namespace brv::commands::ravo
