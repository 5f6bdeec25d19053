/*
 * Declares the apps subcommand tree as one constant row table and drives both directions from it.
 * Adding subcommands to a node and reading parsed matches back into an AppsCommand both walk
 * kAppsTable, so adding, removing or reordering a row changes help and parsing together. Leaf rows
 * pair a record's Args with a callback that sets its about and after-help. Group rows wrap a
 * nested tree and name their own reader.
 */
#include "commands/apps/apps_tree.h"

#include "cli/subcommand_table.h"
#include "commands/apps/apps_help.h"

namespace brv::commands::apps {

namespace {

constexpr cli::SubcommandRow<AppsCommand> kAppsRows[] = {
    cli::leaf<AppsCommand, new_::Args>("new", [](cli::Command c) {
      // `init` is accepted as a hidden alias, so it parses as `new` without being listed in help.
      return std::move(c).hidden_alias("init").about("Initialize a new app project").after_help(new_::after_help());
    }),
    cli::leaf<AppsCommand, link::Args>("link", [](cli::Command c) {
      return std::move(c).about("Link this directory to an existing app").after_help(link::after_help());
    }),
    cli::leaf<AppsCommand, deploy::Args>("deploy", [](cli::Command c) {
      return std::move(c).about("Deploy an app (create or update)").after_help(apps_env_section());
    }),
    cli::leaf<AppsCommand, setup::Args>("setup", [](cli::Command c) {
      return std::move(c)
          .about("Create or update resources from the latest app deployment")
          .after_help(apps_env_section());
    }),
    // The env commands carry the workers wording here; the apps experiment
    // rewords them once the whole tree is built.
    {"env",
     [](cli::Command c) {
       // The group's children come from the shared env tree, its about text is set after them, and
       // its matches go through the shared env reader into the AppsCommand.
       return cli::subcommand_group(shared::env_commands_augment(std::move(c))).about("Manage app environment variables");
     },
     cli::read_as<AppsCommand, &shared::env_commands_from_matches>},
    {"workflows",
     [](cli::Command c) {
       return cli::subcommand_group(workflows::workflows_commands_augment(std::move(c))).about("Manage app workflows");
     },
     cli::read_as<AppsCommand, &workflows::workflows_commands_from_matches>},
};
constexpr cli::SubcommandTable<AppsCommand> kAppsTable{kAppsRows};

}  // namespace

cli::Command apps_commands_augment(cli::Command apps) { return cli::add_subcommands(std::move(apps), kAppsTable); }

cli::ParseResult<AppsCommand> apps_commands_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kAppsTable);
}

}  // namespace brv::commands::apps
