#pragma once

#include <filesystem>
#include <variant>

#include "cli/command.h"
#include "cli/matches.h"
#include "commands/ravo/shared_args.h"

// The subcommands of `brv ravo tables` and their arguments.
namespace brv::commands::ravo {

// `tables plan`: preview a table declaration file.
struct TablePlanArgs {
  std::filesystem::path file{};  // as typed; read by the run
  OutputArgs output{};

  bool operator==(const TablePlanArgs&) const = default;
};

// `tables apply`: apply a reviewed table declaration file.
struct TableApplyArgs {
  std::filesystem::path file{};  // as typed; read by the run
  bool yes = false;              // skip the confirmation of destructive changes
  OutputArgs output{};

  bool operator==(const TableApplyArgs&) const = default;
};

// The alternatives whose record is shared with another subcommand carry it
// in a wrapper named after the subcommand.
struct ListTables {  // `list`, `ls`
  OutputArgs args{};
  bool operator==(const ListTables&) const = default;
};
struct GetTable {  // `get`
  TableArgs args{};
  bool operator==(const GetTable&) const = default;
};
struct TableOptimizations {  // `optimizations`
  TableArgs args{};
  bool operator==(const TableOptimizations&) const = default;
};
struct EnsureModelView {  // `ensure-model-view`
  TableArgs args{};
  bool operator==(const EnsureModelView&) const = default;
};

// One alternative per subcommand, in definition order.
using TablesCommand =
    std::variant<ListTables, GetTable, TableOptimizations, TablePlanArgs, TableApplyArgs, EnsureModelView>;

// Adds the six subcommands to the `tables` node; the node's about and
// required-subcommand settings are the caller's.
cli::Command tables_command_augment(cli::Command tables);
cli::ParseResult<TablesCommand> tables_command_from_matches(const cli::Matches& matches);

// The argument records of `plan` and `apply` (their own arguments, the
// output switches and the shared declaration-format text).
cli::Command table_plan_args_augment(cli::Command command);
cli::ParseResult<TablePlanArgs> table_plan_args_from_matches(const cli::Matches& matches);
cli::Command table_apply_args_augment(cli::Command command);
cli::ParseResult<TableApplyArgs> table_apply_args_from_matches(const cli::Matches& matches);

}  // namespace brv::commands::ravo
