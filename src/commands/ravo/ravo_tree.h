#pragma once

#include <string>
#include <variant>

#include "cli/command.h"
#include "cli/matches.h"
#include "commands/ravo/columns_args.h"
#include "commands/ravo/rows_args.h"
#include "commands/ravo/shared_args.h"
#include "commands/ravo/status_args.h"
#include "commands/ravo/tables_args.h"
#include "commands/ravo/views_args.h"

// The command tree below `brv ravo` and the parsed ravo command.
namespace brv::commands::ravo {

// The parsed `brv ravo` command: Status, Tables, Columns, Rows, Views. The
// groups carry their own enumeration, `status` its argument record.
using RavoCommand = std::variant<StatusArgs, TablesCommand, ColumnsCommand, RowsCommand, ViewsCommand>;

// Adds `status`, `tables`, `columns`, `rows` and `views`, with everything
// below them, to the `ravo` node. The node's own about, visibility, long-help
// text (ravo_after_help) and settings are the caller's. Stateless: the parse
// and the completion engine each build a tree.
cli::Command ravo_command_augment(cli::Command ravo);

// Reads the matches of `ravo` into the chosen command.
cli::ParseResult<RavoCommand> ravo_command_from_matches(const cli::Matches& matches);

// The long-help text of `ravo` itself: scope, alpha access, output, and the
// environment section.
std::string ravo_after_help();

}  // namespace brv::commands::ravo
