/*
 * Builds the command line of `brv datasources`: the option bindings of each subcommand record, the
 * long-help texts, and static subcommand tables. Each table is used twice: once to add its
 * subcommands to a cli::Command, and once to read the parsed matches back into the matching
 * record. Every leaf's bindings end with version_and_output, so all subcommands share the version
 * override and the output flags. `subsets` is a nested group whose one row reads into SubsetsArgs,
 * and its run hands the inner `list` record to run_list_subsets.
 */
#include "commands/datasources/datasources_args.h"

#include "commands/datasources/ravo_tools.h"

#include "cli/epilogue.h"
#include "cli/subcommand_table.h"
#include "commands/shared/ravo_completion.h"
#include "commands/shared/env_help_rows.h"
#include "commands/shared/output_mode_args.h"
#include "commands/shared/page_arg.h"
#include "commands/shared/query_args.h"
#include "commands/shared/value_adapters.h"
#include "config/environment.h"
#include "ids/id_args.h"

namespace brv::commands::datasources {
namespace {

// The width given to cli::env_section for every environment table here; the States table in the
// subsets help passes 13 instead.
constexpr std::size_t kEnvColumn = 28;

// Used both as the short about and as the start of the long about, so the two texts cannot drift
// apart.
constexpr const char* kCreateFromRavoAbout = "Create a Brivel database that syncs from an Ravo table (Ravo alpha)";

namespace rows = shared::env_rows;

// The environment section of the two alpha commands.
std::string ravo_alpha_env_section() {
  // The list differs from the one in query_after_help: it adds the Ravo experiment row and uses
  // kEnv where query uses kEnvOtherCommands.
  return cli::env_section(
      "Environment Variables:",
      {
          rows::kApiBaseUrlPublic,
          rows::kApiDocsBaseUrl,
          rows::kApiTokenOverride,
          rows::kApiVersion,
          shared::env_rows::kExperimentsRavo,
          rows::kEnv,
          rows::kHomeCacheAndConfig,
          rows::kXdgCache,
          rows::kXdgConfigAuth,
      },
      kEnvColumn);
}

// The two examples show both forms `--parent` accepts: a dashed page ID, and a link whose last
// path part ends in the same ID without dashes.
std::string create_from_ravo_after_help() {
  // The tree is built before `--env` is read, so the example link uses the
  // production web address.
  const std::string link_example =
      "brv datasources create-from-ravo d9e05e97-880b-464b-a0f3-9edde6732d7a --parent " +
      std::string(config::default_web_base_url(config::Environment::Prod)) +
      "/Acceptance-40e104cd477e81be9aaef5322cd1cb74 --json";
  // Sections appear in the order given: Examples, Notes, then the shared alpha environment list.
  return cli::join_sections({
      cli::text_section("Examples:",
                        {
                            "brv datasources create-from-ravo d9e05e97-880b-464b-a0f3-9edde6732d7a --parent "
                            "40e104cd-477e-81be-9aae-f5322cd1cb74",
                            link_example,
                        }),
      cli::text_section("Notes:",
                        {
                            "Each view of the database syncs its own subset of the table's rows. Set a",
                            "view's subset with the SUBSET directives of the create_view and update_view",
                            "tools, for example through `brv api v1/tools/update_view`.",
                            "Plain output is: database ID, data source ID, first view ID, model view ID,",
                            "and whether this call created the database.",
                            "Needs the Ravo alpha: `brv experiments enable ravo`.",
                        }),
      ravo_alpha_env_section(),
  });
}

// The States rows name the four sync states that the list prints for each view, with the column
// width passed as 13.
std::string subsets_list_after_help() {
  return cli::join_sections({
      cli::text_section("Examples:",
                        {
                            "brv datasources subsets list 6d8e4f2b-3c5e-4f70-9bac-1d2e3f4a5b6c",
                            "brv datasources subsets ls 6d8e4f2b-3c5e-4f70-9bac-1d2e3f4a5b6c --json",
                        }),
      cli::env_section("States:",
                       {
                           {"incomplete", "No full sync has finished since the subset last changed."},
                           {"fits", "Every row that matches the subset filter synced."},
                           {"spills", "More rows match than the limit allows; ROWS shows how many synced."},
                           {"unsupported", "The subset can't sync, so the sync skips the view. See --json."},
                       },
                       13),
      cli::text_section("Notes:",
                        {
                            "Row counts are empty while a view is incomplete. --json also includes each",
                            "view's stored filter, which uses the data source's property IDs.",
                            "Needs the Ravo alpha: `brv experiments enable ravo`.",
                        }),
      ravo_alpha_env_section(),
  });
}

// `--brivel-version`, bound to the record's `brivel_version`, then `--json`
// and `--plain`: the last options of every subcommand.
template <typename Args>
cli::Bindings<Args> version_and_output() {
  // Returned as a nested Bindings list placed last in each record's list, so these options follow
  // the subcommand's own options.
  return {
      cli::bind(&Args::brivel_version, cli::Arg::option("brivel_version")
                                           .value_name("VERSION")
                                           .env("BRIVEL_API_VERSION")
                                           .help("Override the Brivel-Version header")),
      cli::bind(&Args::output, shared::output_flags()),
  };
}

// Shared by `query` and `subsets list`. The parser accepts a database ID, a data source ID or a
// link, so the stored value is normalized rather than kept as typed.
cli::Arg data_source_positional(std::string id, std::string value_name, std::string help) {
  return cli::Arg::positional(std::move(id))
      .required()
      .value_name(std::move(value_name))
      .value_parser(shared::as_value_parser(&ids::parse_database_or_data_source_arg))
      .help(std::move(help));
}

}  // namespace

// Kept outside the anonymous namespace because the header declares it; both the `query` and
// `resolve` rows use it, since its examples cover both commands.
std::string query_after_help() {
  return cli::join_sections({
      cli::text_section("Examples:",
                        {
                            "brv datasources query <url-or-data-source-id>",
                            "brv datasources query <url-or-data-source-id> --limit 50",
                            "brv datasources query <url-or-data-source-id> --start-cursor <cursor> --json",
                            "brv datasources query <url-or-data-source-id> --filter "
                            "'{\"property\":\"Done\",\"checkbox\":{\"equals\":true}}'",
                            "brv datasources resolve <database-id>",
                            "brv datasources resolve <database-id> --json",
                        }),
      cli::text_section(
          "Notes:",
          {
              "`brv datasources query` accepts a data source ID, a database ID, or a Brivel URL. Database IDs and "
              "URLs resolve to the database's single data source.",
              "A database can hold multiple data sources; use `brv datasources resolve <database-id>` to list them, "
              "then query one by ID.",
          }),
      cli::env_section("Environment Variables:",
                       {
                           rows::kApiBaseUrlPublic,
                           rows::kApiDocsBaseUrl,
                           rows::kApiTokenOverride,
                           rows::kApiVersion,
                           rows::kEnvOtherCommands,
                           rows::kHomeCacheAndConfig,
                           rows::kXdgCache,
                           rows::kXdgConfigAuth,
                       },
                       kEnvColumn),
  });
}

// The default string "25" must match kDefaultQueryLimit, which is the record's own default.
// parse_positive_limit keeps the limit at 1 or more. sort_and_filter binds the sort, filter and
// filter_file fields.
cli::Bindings<QueryArgs> QueryArgs::command_line() {
  return {
      cli::bind(&QueryArgs::id, data_source_positional("id", "ID_OR_URL", "Data source ID, database ID, or Brivel URL")),
      cli::bind(&QueryArgs::limit, cli::Arg::option("limit")
                                       .default_value("25")
                                       .value_parser(shared::as_value_parser(&shared::parse_positive_limit))
                                       .help("Maximum number of results to return")),
      cli::bind(&QueryArgs::start_cursor, cli::Arg::option("start_cursor").help("Cursor to resume pagination from")),
      shared::sort_and_filter<QueryArgs>(),
      version_and_output<QueryArgs>(),
  };
}

// The ID has no value parser, so links and undashed forms reach the run unchanged.
cli::Bindings<ResolveArgs> ResolveArgs::command_line() {
  return {
      cli::bind(&ResolveArgs::id, cli::Arg::positional("id").required().value_name("ID").help("Brivel database ID")),
      version_and_output<ResolveArgs>(),
  };
}

// The table ID has a shell completer but no parser and is stored as typed; `--parent` goes through
// page_value_parser, which turns an ID or a link into a page ID.
cli::Bindings<CreateFromRavoArgs> CreateFromRavoArgs::command_line() {
  using Args = CreateFromRavoArgs;
  return {
      cli::bind(&Args::table_id, cli::Arg::positional("table_id")
                                     .required()
                                     .value_name("TABLE_ID")
                                     .completer(&shared::complete_ravo_table_ids)
                                     .help("Ravo table ID")),
      cli::bind(&Args::parent, cli::Arg::option("parent")
                                   .required()
                                   .value_name("PAGE")
                                   .value_parser(shared::page_value_parser())
                                   .help("Page to create the database in, as an ID or a Brivel link")),
      cli::bind(&Args::idempotency_key, cli::Arg::option("idempotency_key")
                                            .value_name("KEY")
                                            .help("Reuse this key to retry a call that failed partway")),
      version_and_output<Args>(),
  };
}

// Only the positional differs from the other records; the value name and help text say a link is
// also accepted.
cli::Bindings<ListSubsetsArgs> ListSubsetsArgs::command_line() {
  return {
      cli::bind(&ListSubsetsArgs::data_source_id,
                data_source_positional("data_source_id", "DATA_SOURCE_ID", "Data source ID, or a Brivel link to it")),
      version_and_output<ListSubsetsArgs>(),
  };
}

// The group's only binding is the `list` record's full binding list, placed under the `list`
// field.
cli::Bindings<SubsetsArgs> SubsetsArgs::command_line() {
  return {cli::bind(&SubsetsArgs::list, ListSubsetsArgs::command_line())};
}

// `subsets` has no behaviour of its own: it runs its single subcommand with the nested record.
Status run(Context& ctx, const SubsetsArgs& args) { return run_list_subsets(ctx, args.list); }

namespace {

// `subsets` has one subcommand, whose record is the group's.
constexpr cli::SubcommandRow<SubsetsArgs> kSubsetsRows[] = {
    {"list",
     [](cli::Command c) {
       // Both the help texts and the `ls` alias are set here; the row reads and declares
       // SubsetsArgs, so the group's record is filled directly from the `list` matches.
       return std::move(c)
           .after_long_help(subsets_list_after_help())
           .about("List each view's Ravo subset and sync state")
           .alias("ls");
     },
     &cli::read_args<SubsetsArgs>, &cli::declare_args<SubsetsArgs>},
};
// Used both by subsets_command_augment to build the tree and by subsets_commands_from_matches to
// read it.
constexpr cli::SubcommandTable<SubsetsArgs> kSubsetsTable{kSubsetsRows};

// Row order is the order in which the subcommands are added. `create-from-ravo` and `subsets` are
// hidden from the help listing.
constexpr cli::SubcommandRow<DatasourcesCommand> kDatasourcesRows[] = {
    cli::leaf<DatasourcesCommand, QueryArgs>("query",
                                             [](cli::Command c) {
                                               // Long help is the shared query text, which also
                                               // documents `resolve`.
                                               return std::move(c)
                                                   .about("Query pages in a data source")
                                                   .after_long_help(query_after_help());
                                             }),
    cli::leaf<DatasourcesCommand, ResolveArgs>("resolve",
                                               [](cli::Command c) {
                                                 // Reuses the query long help because that text holds
                                                 // the `resolve` examples and the note on databases
                                                 // with several data sources.
                                                 return std::move(c)
                                                     .about("Resolve a Brivel database ID to its data source IDs")
                                                     .after_long_help(query_after_help());
                                               }),
    cli::leaf<DatasourcesCommand, CreateFromRavoArgs>(
        "create-from-ravo",
        [](cli::Command c) {
          // The long about repeats the short about and then adds the sync and at-most-one-database
          // rules that the short form leaves out.
          return std::move(c)
              .after_long_help(create_from_ravo_after_help())
              .about(kCreateFromRavoAbout)
              .long_about(std::string(kCreateFromRavoAbout) +
                          "\n\nThe database syncs from the table's model view, which is made if it is missing. A "
                          "table has at most one such database; when it exists, this prints it.")
              .hide();
        }),
    {"subsets",
     [](cli::Command c) {
       // Unlike the leaves, this row builds its own subtree via subsets_command_augment and reads
       // through subsets_commands_from_matches instead of cli::leaf.
       return subsets_command_augment(
           std::move(c).about("Read each view's Ravo subset and sync state (Ravo alpha)").hide());
     },
     cli::read_as<DatasourcesCommand, &subsets_commands_from_matches>},
};
// Shared by datasources_command_augment and datasources_command_from_matches, so adding and
// reading always agree on names and order.
constexpr cli::SubcommandTable<DatasourcesCommand> kDatasourcesTable{kDatasourcesRows};

}  // namespace

// cli::subcommand_group is applied first, then the `list` row is added to that group.
cli::Command subsets_command_augment(cli::Command command) {
  return cli::add_subcommands(cli::subcommand_group(std::move(command)), kSubsetsTable);
}

// Reads the matched `list` subcommand into a SubsetsArgs through the same table that built it.
cli::ParseResult<SubsetsArgs> subsets_commands_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kSubsetsTable);
}

// Adds only the subcommands; the caller sets the node's own about text and settings.
cli::Command datasources_command_augment(cli::Command command) {
  return cli::add_subcommands(std::move(command), kDatasourcesTable);
}

// Reads whichever subcommand matched into the DatasourcesCommand alternative bound to its row.
cli::ParseResult<DatasourcesCommand> datasources_command_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kDatasourcesTable);
}

}  // namespace brv::commands::datasources
