#pragma once

#include <variant>

#include "cli/command.h"
#include "cli/matches.h"
#include "commands/shared/env/env_args.h"
#include "commands/workers/basic_args.h"
#include "commands/workers/capabilities_args.h"
#include "commands/workers/custom_blocks_args.h"
#include "commands/workers/databases_args.h"
#include "commands/workers/deploy_args.h"
#include "commands/workers/download_args.h"
#include "commands/workers/exec_args.h"
#include "commands/workers/new_args.h"
#include "commands/workers/oauth_args.h"
#include "commands/workers/runs_args.h"
#include "commands/workers/sync_args.h"
#include "commands/workers/usage_args.h"
#include "commands/workers/webhooks_args.h"

// The command tree below `brv workers` and the parsed workers command.
namespace brv::commands::workers {

// The parsed `brv workers` command: one alternative per subcommand, in
// definition order (the order of the help listing). Groups carry their own
// enumeration, the other commands their argument record.
using WorkersCommand = std::variant<availability::Args,                        // availability
                                    custom_block::CustomBlocksCommand,         // customblocks (hidden)
                                    capabilities::CapabilitiesCommand,         // capabilities
                                    create::Args,                              // create
                                    databases::DatabasesCommand,               // databases
                                    delete_::Args,                             // delete, rm
                                    deploy::Args,                              // deploy
                                    download::Args,                            // download
                                    new_::Args,                                // new, init
                                    shared::EnvCommand,                        // env
                                    exec::Args,                                // exec
                                    get::Args,                                 // get
                                    oauth::OauthCommand,                       // oauth
                                    rename::Args,                              // rename
                                    list::Args,                                // list, ls
                                    runs::RunsCommand,                         // runs
                                    sync::SyncCommand,                         // sync
                                    usage::Args,                               // usage
                                    webhooks::WebhooksCommand,                 // webhooks
                                    Tui>;                                      // tui, ui

// Adds every subcommand below the given `workers` node, in definition order.
// The node's own about and settings are the caller's. Stateless: the parse
// and the completion engine each build a tree.
cli::Command workers_commands_augment(cli::Command workers);

// Reads the matches of `workers` into the chosen command.
cli::ParseResult<WorkersCommand> workers_commands_from_matches(const cli::Matches& matches);

}  // namespace brv::commands::workers
