#include "commands/workers/workers_tree.h"

#include <string>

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

}  // namespace

cli::Command workers_commands_augment(cli::Command workers) {
  // One line per command, in definition order. Each record's builder adds its
  // arguments and long-help text first; the about, aliases and visibility
  // set here come after and replace whatever the builder set.
  return std::move(workers)
      .subcommand(availability::args_augment(Command("availability"))
                      .about("Check workspace Workers availability, creation permission, membership, and custom block "
                             "availability")
                      .long_about(kAvailabilityLongAbout))
      .subcommand(group(custom_block::custom_blocks_commands_augment(Command("customblocks")))
                      .about("Manage custom blocks")
                      .hide())
      .subcommand(group(capabilities::capabilities_commands_augment(Command("capabilities")))
                      .about("Inspect worker capabilities"))
      .subcommand(create::args_augment(Command("create")).about("Create a worker without deploying"))
      .subcommand(group(databases::databases_commands_augment(Command("databases")))
                      .about("Manage database declarations and bindings"))
      .subcommand(delete_::args_augment(Command("delete")).about("Delete a worker").alias("rm"))
      .subcommand(deploy::args_augment(Command("deploy")).about("Deploy a worker (create or update)"))
      .subcommand(download::args_augment(Command("download"))
                      .about("Download the latest uploaded source into an empty directory"))
      .subcommand(new_::args_augment(Command("new")).about("Initialize a new worker project").hidden_alias("init"))
      .subcommand(group(shared::env_commands_augment(Command("env"))).about("Manage worker environment variables"))
      .subcommand(exec::args_augment(Command("exec")).about("Execute a worker capability"))
      .subcommand(get::args_augment(Command("get")).about("Get a worker by ID"))
      .subcommand(group(oauth::oauth_commands_augment(Command("oauth"))).about("Manage OAuth connections for a worker"))
      .subcommand(rename::args_augment(Command("rename")).about("Rename a worker"))
      .subcommand(list::args_augment(Command("list")).about("List all workers in the current workspace").alias("ls"))
      .subcommand(group(runs::runs_commands_augment(Command("runs"))).about("Manage worker runs"))
      .subcommand(group(sync::sync_commands_augment(Command("sync"))).about("Manage worker syncs"))
      .subcommand(usage::args_augment(Command("usage")).about("Show current-period AI credit usage for a worker"))
      .subcommand(group(webhooks::webhooks_commands_augment(Command("webhooks"))).about("Manage webhook capabilities"))
      .subcommand(Command("tui").about("Interactive terminal UI").hidden_alias("ui"));
}

cli::ParseResult<WorkersCommand> workers_commands_from_matches(const cli::Matches& matches) {
  const cli::SubcommandMatches* sub = matches.subcommand();
  if (sub == nullptr) return cli::missing_subcommand_error();
  const std::string& name = sub->name;
  const cli::Matches& m = sub->matches;
  if (name == "availability") return lift<WorkersCommand>(availability::args_from_matches(m));
  if (name == "customblocks") return lift<WorkersCommand>(custom_block::custom_blocks_commands_from_matches(m));
  if (name == "capabilities") return lift<WorkersCommand>(capabilities::capabilities_commands_from_matches(m));
  if (name == "create") return lift<WorkersCommand>(create::args_from_matches(m));
  if (name == "databases") return lift<WorkersCommand>(databases::databases_commands_from_matches(m));
  if (name == "delete") return lift<WorkersCommand>(delete_::args_from_matches(m));
  if (name == "deploy") return lift<WorkersCommand>(deploy::args_from_matches(m));
  if (name == "download") return lift<WorkersCommand>(download::args_from_matches(m));
  if (name == "new") return lift<WorkersCommand>(new_::args_from_matches(m));
  if (name == "env") return lift<WorkersCommand>(shared::env_commands_from_matches(m));
  if (name == "exec") return lift<WorkersCommand>(exec::args_from_matches(m));
  if (name == "get") return lift<WorkersCommand>(get::args_from_matches(m));
  if (name == "oauth") return lift<WorkersCommand>(oauth::oauth_commands_from_matches(m));
  if (name == "rename") return lift<WorkersCommand>(rename::args_from_matches(m));
  if (name == "list") return lift<WorkersCommand>(list::args_from_matches(m));
  if (name == "runs") return lift<WorkersCommand>(runs::runs_commands_from_matches(m));
  if (name == "sync") return lift<WorkersCommand>(sync::sync_commands_from_matches(m));
  if (name == "usage") return lift<WorkersCommand>(usage::args_from_matches(m));
  if (name == "webhooks") return lift<WorkersCommand>(webhooks::webhooks_commands_from_matches(m));
  if (name == "tui") return WorkersCommand(Tui{});
  return cli::unknown_subcommand_error(name);
}

}  // namespace brv::commands::workers
