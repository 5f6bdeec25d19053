/*
 * Builds the `brv workers` command tree from one constexpr table. Each row names a subcommand,
 * sets its help text, aliases and visibility, and says how parsed matches become a WorkersCommand
 * alternative. Leaf rows use cli::leaf with the record whose bindings declare the arguments. Group
 * rows wrap a nested augment function in cli::subcommand_group and read back through that group's
 * from_matches function by cli::read_as. workers_commands_augment and
 * workers_commands_from_matches both walk the same table, so a row added here changes help and
 * parsing together.
 */
#include "commands/workers/workers_tree.h"

#include <string>

#include "cli/subcommand_table.h"
#include "commands/workers/common_args.h"

namespace brv::commands::workers {

namespace {

using cli::Command;

// Used only as the long about of `availability`. The status names and plain column order it lists
// are help text and are not checked by this code.
constexpr const char* kAvailabilityLongAbout =
    "Check Workers availability, your creation permission, membership, and custom block availability in the "
    "current workspace.\n"
    "\n"
    "workersAvailability is enabled, not_eligible, paused_by_owner, or paused_by_brivel. customBlocksAvailability "
    "is enabled, not_enabled, or paused_by_brivel. A Brivel pause can affect this workspace or sandbox creation "
    "globally. A custom block pause prevents rendering.\n"
    "\n"
    "Plain columns: workersAvailability, canCreateWorker, customBlocksAvailability, membershipType.\n"
    "\n"
    "A successful lookup exits 0 for every status, even when you cannot create a Worker.";

// One row per command, in definition order. A leaf's record declares its
// arguments (cli::leaf); the row sets its about, aliases, visibility and
// long-help text. A group's builder adds its subcommands.
constexpr cli::SubcommandRow<WorkersCommand> kWorkersRows[] = {
    cli::leaf<WorkersCommand, availability::Args>("availability", [](Command c) {
      return std::move(c)
          .about("Check workspace Workers availability, creation permission, membership, and custom block "
                 "availability")
          .long_about(kAvailabilityLongAbout)
          .after_long_help(standard_env_section());
    }),
    {"customblocks",
     [](Command c) {
       // `customblocks` is hidden from help but keeps its row, so it still parses and dispatches.
       return cli::subcommand_group(custom_block::custom_blocks_commands_augment(std::move(c))).about("Manage custom blocks").hide();
     },
     cli::read_as<WorkersCommand, &custom_block::custom_blocks_commands_from_matches>},
    {"capabilities",
     [](Command c) {
       // Each group row's reader must be the from_matches function of the same namespace as its
       // augment function, so that the nested names and the parsed alternative match.
       return cli::subcommand_group(capabilities::capabilities_commands_augment(std::move(c))).about("Inspect worker capabilities");
     },
     cli::read_as<WorkersCommand, &capabilities::capabilities_commands_from_matches>},
    cli::leaf<WorkersCommand, create::Args>("create",
                                            [](Command c) { return std::move(c).about("Create a worker without deploying"); }),
    {"databases",
     [](Command c) {
       return cli::subcommand_group(databases::databases_commands_augment(std::move(c)))
           .about("Manage database declarations and bindings");
     },
     cli::read_as<WorkersCommand, &databases::databases_commands_from_matches>},
    cli::leaf<WorkersCommand, delete_::Args>("delete", [](Command c) {
      // `rm` is a visible alias of delete.
      return std::move(c).about("Delete a worker").alias("rm").after_long_help(standard_env_section());
    }),
    cli::leaf<WorkersCommand, deploy::Args>("deploy",
                                            [](Command c) { return std::move(c).about("Deploy a worker (create or update)"); }),
    cli::leaf<WorkersCommand, download::Args>("download", [](Command c) {
      return std::move(c)
          .about("Download the latest uploaded source into an empty directory")
          .after_long_help(standard_env_section());
    }),
    cli::leaf<WorkersCommand, new_::Args>("new", [](Command c) {
      // `init` is accepted but hidden from help. The long help comes from new_::long_help instead
      // of the standard environment section.
      return std::move(c).about("Initialize a new worker project").hidden_alias("init").after_long_help(new_::long_help());
    }),
    {"env",
     [](Command c) {
       // Environment variables are managed by the group from the shared namespace, not one
       // specific to workers.
       return cli::subcommand_group(shared::env_commands_augment(std::move(c))).about("Manage worker environment variables");
     },
     cli::read_as<WorkersCommand, &shared::env_commands_from_matches>},
    cli::leaf<WorkersCommand, exec::Args>("exec",
                                          [](Command c) { return std::move(c).about("Execute a worker capability"); }),
    cli::leaf<WorkersCommand, get::Args>("get", [](Command c) {
      return std::move(c).about("Get a worker by ID").after_long_help(standard_env_section());
    }),
    {"oauth",
     [](Command c) {
       return cli::subcommand_group(oauth::oauth_commands_augment(std::move(c))).about("Manage OAuth connections for a worker");
     },
     cli::read_as<WorkersCommand, &oauth::oauth_commands_from_matches>},
    cli::leaf<WorkersCommand, rename::Args>("rename", [](Command c) {
      return std::move(c).about("Rename a worker").after_long_help(standard_env_section());
    }),
    cli::leaf<WorkersCommand, list::Args>("list", [](Command c) {
      // `ls` is an alias of list here, as it is for `webhooks list`.
      return std::move(c)
          .about("List all workers in the current workspace")
          .alias("ls")
          .after_long_help(standard_env_section());
    }),
    {"runs", [](Command c) { return cli::subcommand_group(runs::runs_commands_augment(std::move(c))).about("Manage worker runs"); },
     cli::read_as<WorkersCommand, &runs::runs_commands_from_matches>},
    {"sync", [](Command c) { return cli::subcommand_group(sync::sync_commands_augment(std::move(c))).about("Manage worker syncs"); },
     cli::read_as<WorkersCommand, &sync::sync_commands_from_matches>},
    cli::leaf<WorkersCommand, usage::Args>("usage", [](Command c) {
      // One usage leaf covers both the single-worker and `--all` forms; the choice is made by its
      // arguments, not by a separate subcommand.
      return std::move(c)
          .about("Show current-period AI credit usage for a worker")
          .after_long_help(standard_env_section());
    }),
    {"webhooks",
     [](Command c) {
       // The webhooks group is read back through webhooks_commands_from_matches, which itself
       // reads the nested verification group.
       return cli::subcommand_group(webhooks::webhooks_commands_augment(std::move(c))).about("Manage webhook capabilities");
     },
     cli::read_as<WorkersCommand, &webhooks::webhooks_commands_from_matches>},
    cli::leaf<WorkersCommand, Tui>("tui",
                                   [](Command c) { return std::move(c).about("Interactive terminal UI").hidden_alias("ui"); }),
};
// The table walked by both augmenting and reading, over the rows above in their order.
constexpr cli::SubcommandTable<WorkersCommand> kWorkersTable{kWorkersRows};

}  // namespace

// Adds the rows to the given `workers` command and leaves its own about and settings as the caller
// set them.
cli::Command workers_commands_augment(cli::Command workers) {
  return cli::add_subcommands(std::move(workers), kWorkersTable);
}

// Finds the chosen subcommand among the table's rows and returns the alternative that row reads.
cli::ParseResult<WorkersCommand> workers_commands_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kWorkersTable);
}

}  // namespace brv::commands::workers
