#include "commands/workers/workers_tree.h"

#include <string>

#include "cli/subcommand_table.h"
#include "commands/workers/common_args.h"

namespace brv::commands::workers {

namespace {

using cli::Command;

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

// A command holding a subcommand group: a subcommand is required, and with
// no arguments at all its help is printed as a usage error.
Command group(Command command) { return std::move(command).subcommand_required().arg_required_else_help(); }

// One row per command, in definition order. Each record's builder adds its
// arguments and long-help text first; the about, aliases and visibility set
// here come after and replace whatever the builder set.
constexpr cli::SubcommandRow<WorkersCommand> kWorkersRows[] = {
    {"availability",
     [](Command c) {
       return availability::args_augment(std::move(c))
           .about("Check workspace Workers availability, creation permission, membership, and custom block "
                  "availability")
           .long_about(kAvailabilityLongAbout);
     },
     cli::read_as<WorkersCommand, &availability::args_from_matches>},
    {"customblocks",
     [](Command c) {
       return group(custom_block::custom_blocks_commands_augment(std::move(c))).about("Manage custom blocks").hide();
     },
     cli::read_as<WorkersCommand, &custom_block::custom_blocks_commands_from_matches>},
    {"capabilities",
     [](Command c) {
       return group(capabilities::capabilities_commands_augment(std::move(c))).about("Inspect worker capabilities");
     },
     cli::read_as<WorkersCommand, &capabilities::capabilities_commands_from_matches>},
    {"create", [](Command c) { return create::args_augment(std::move(c)).about("Create a worker without deploying"); },
     cli::read_as<WorkersCommand, &create::args_from_matches>},
    {"databases",
     [](Command c) {
       return group(databases::databases_commands_augment(std::move(c)))
           .about("Manage database declarations and bindings");
     },
     cli::read_as<WorkersCommand, &databases::databases_commands_from_matches>},
    {"delete", [](Command c) { return delete_::args_augment(std::move(c)).about("Delete a worker").alias("rm"); },
     cli::read_as<WorkersCommand, &delete_::args_from_matches>},
    {"deploy", [](Command c) { return deploy::args_augment(std::move(c)).about("Deploy a worker (create or update)"); },
     cli::read_as<WorkersCommand, &deploy::args_from_matches>},
    {"download",
     [](Command c) {
       return download::args_augment(std::move(c)).about("Download the latest uploaded source into an empty directory");
     },
     cli::read_as<WorkersCommand, &download::args_from_matches>},
    {"new",
     [](Command c) {
       return new_::args_augment(std::move(c)).about("Initialize a new worker project").hidden_alias("init");
     },
     cli::read_as<WorkersCommand, &new_::args_from_matches>},
    {"env",
     [](Command c) {
       return group(shared::env_commands_augment(std::move(c))).about("Manage worker environment variables");
     },
     cli::read_as<WorkersCommand, &shared::env_commands_from_matches>},
    {"exec", [](Command c) { return exec::args_augment(std::move(c)).about("Execute a worker capability"); },
     cli::read_as<WorkersCommand, &exec::args_from_matches>},
    {"get", [](Command c) { return get::args_augment(std::move(c)).about("Get a worker by ID"); },
     cli::read_as<WorkersCommand, &get::args_from_matches>},
    {"oauth",
     [](Command c) {
       return group(oauth::oauth_commands_augment(std::move(c))).about("Manage OAuth connections for a worker");
     },
     cli::read_as<WorkersCommand, &oauth::oauth_commands_from_matches>},
    {"rename", [](Command c) { return rename::args_augment(std::move(c)).about("Rename a worker"); },
     cli::read_as<WorkersCommand, &rename::args_from_matches>},
    {"list",
     [](Command c) {
       return list::args_augment(std::move(c)).about("List all workers in the current workspace").alias("ls");
     },
     cli::read_as<WorkersCommand, &list::args_from_matches>},
    {"runs", [](Command c) { return group(runs::runs_commands_augment(std::move(c))).about("Manage worker runs"); },
     cli::read_as<WorkersCommand, &runs::runs_commands_from_matches>},
    {"sync", [](Command c) { return group(sync::sync_commands_augment(std::move(c))).about("Manage worker syncs"); },
     cli::read_as<WorkersCommand, &sync::sync_commands_from_matches>},
    {"usage",
     [](Command c) {
       return usage::args_augment(std::move(c)).about("Show current-period AI credit usage for a worker");
     },
     cli::read_as<WorkersCommand, &usage::args_from_matches>},
    {"webhooks",
     [](Command c) {
       return group(webhooks::webhooks_commands_augment(std::move(c))).about("Manage webhook capabilities");
     },
     cli::read_as<WorkersCommand, &webhooks::webhooks_commands_from_matches>},
    {"tui", [](Command c) { return std::move(c).about("Interactive terminal UI").hidden_alias("ui"); },
     [](const cli::Matches&) -> cli::ParseResult<WorkersCommand> { return WorkersCommand(Tui{}); }},
};
constexpr cli::SubcommandTable<WorkersCommand> kWorkersTable{kWorkersRows};

}  // namespace

cli::Command workers_commands_augment(cli::Command workers) {
  return cli::add_subcommands(std::move(workers), kWorkersTable);
}

cli::ParseResult<WorkersCommand> workers_commands_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kWorkersTable);
}

}  // namespace brv::commands::workers
