#pragma once

#include <filesystem>
#include <variant>

#include "cli/bind.h"
#include "cli/command.h"
#include "cli/matches.h"
#include "commands/context_fwd.h"
#include "commands/ravo/shared_args.h"

// The subcommands of `brv ravo tables` and their arguments.
namespace brv::commands::ravo {

// `tables plan`: preview a table declaration file.
struct TablePlanArgs {
  std::filesystem::path file{};  // as typed; read by the run
  OutputArgs output{};

  bool operator==(const TablePlanArgs&) const = default;
  static cli::Bindings<TablePlanArgs> command_line();
};

// `tables apply`: apply a reviewed table declaration file.
struct TableApplyArgs {
  std::filesystem::path file{};  // as typed; read by the run
  bool yes = false;              // skip the confirmation of destructive changes
  OutputArgs output{};

  bool operator==(const TableApplyArgs&) const = default;
  static cli::Bindings<TableApplyArgs> command_line();
};

// The alternatives whose record is shared with another subcommand carry it
// in a wrapper named after the subcommand.
struct ListTables {  // `list`, `ls`
  OutputArgs args{};
  bool operator==(const ListTables&) const = default;
  static cli::Bindings<ListTables> command_line();
};
struct GetTable {  // `get`
  TableArgs args{};
  bool operator==(const GetTable&) const = default;
  static cli::Bindings<GetTable> command_line();
};
struct TableOptimizations {  // `optimizations`
  TableArgs args{};
  bool operator==(const TableOptimizations&) const = default;
  static cli::Bindings<TableOptimizations> command_line();
};
struct EnsureModelView {  // `ensure-model-view`
  TableArgs args{};
  bool operator==(const EnsureModelView&) const = default;
  static cli::Bindings<EnsureModelView> command_line();
};

// One alternative per subcommand, in definition order.
using TablesCommand =
    std::variant<ListTables, GetTable, TableOptimizations, TablePlanArgs, TableApplyArgs, EnsureModelView>;

// Adds the six subcommands to the `tables` node; the node's about and
// required-subcommand settings are the caller's.
cli::Command tables_command_augment(cli::Command tables);
cli::ParseResult<TablesCommand> tables_command_from_matches(const cli::Matches& matches);

// Each: the declaration file read and checked first (`plan`, `apply`; a
// failure ends the command before any credential is looked at), the sign-in
// (ravo_session.h), then its calls (tables.h).
Status run(Context& ctx, const ListTables& command);
Status run(Context& ctx, const GetTable& command);
Status run(Context& ctx, const TableOptimizations& command);
Status run(Context& ctx, const TablePlanArgs& args);
Status run(Context& ctx, const TableApplyArgs& args);
Status run(Context& ctx, const EnsureModelView& command);

}  // namespace brv::commands::ravo
