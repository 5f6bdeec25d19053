#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/command.h"
#include "cli/matches.h"
#include "commands/ravo/shared_args.h"
#include "commands/shared/enumerations.h"
#include "ids/parsed_arg.h"

// The subcommands of `brv ravo columns` and their arguments.
namespace brv::commands::ravo {

inline constexpr std::uint64_t kDefaultOptimizeTimeoutSeconds = 300;

// `columns optimize`.
struct OptimizeColumnArgs {
  std::string table_id{};   // as typed
  std::string column_id{};  // as typed
  bool dry_run = false;     // never with `wait`
  bool wait = false;
  std::uint64_t timeout = kDefaultOptimizeTimeoutSeconds;  // seconds, at least 1
  OutputArgs output{};

  bool operator==(const OptimizeColumnArgs&) const = default;
};

// `columns unoptimize`.
struct UnoptimizeColumnArgs {
  std::string table_id{};
  std::string column_id{};
  bool yes = false;
  OutputArgs output{};

  bool operator==(const UnoptimizeColumnArgs&) const = default;
};

// One `--option NAME=TITLE` of `columns create`: both parts trimmed, never empty.
struct SelectOption {
  std::string name{};
  std::string title{};

  bool operator==(const SelectOption&) const = default;
};

// `columns create`.
struct CreateColumnArgs {
  std::string table_id{};
  std::string name{};   // as typed; the run trims it
  std::string title{};  // as typed; the run trims it
  shared::ColumnTypeArg column_type = shared::ColumnTypeArg::Text;
  std::optional<std::string> related_collection_id{};  // lower-case dashed, never the nil UUID
  shared::ColumnMutabilityArg mutability = shared::ColumnMutabilityArg::ReadOnly;
  std::vector<SelectOption> options{};  // in command-line order
  OutputArgs output{};

  bool operator==(const CreateColumnArgs&) const = default;
};

// `columns update`: a new display title.
struct UpdateColumnArgs {
  std::string table_id{};
  std::string column_id{};
  std::string title{};  // as typed; the run trims it
  OutputArgs output{};

  bool operator==(const UpdateColumnArgs&) const = default;
};

// `columns delete`, `rm`.
struct DeleteColumnArgs {
  std::string table_id{};
  std::string column_id{};
  bool yes = false;
  OutputArgs output{};

  bool operator==(const DeleteColumnArgs&) const = default;
};

// One alternative per subcommand, in definition order.
using ColumnsCommand =
    std::variant<OptimizeColumnArgs, UnoptimizeColumnArgs, CreateColumnArgs, UpdateColumnArgs, DeleteColumnArgs>;

// Adds the five subcommands to the `columns` node; the node's about and
// required-subcommand settings are the caller's.
cli::Command columns_command_augment(cli::Command columns);
cli::ParseResult<ColumnsCommand> columns_command_from_matches(const cli::Matches& matches);

cli::Command optimize_column_args_augment(cli::Command command);
cli::ParseResult<OptimizeColumnArgs> optimize_column_args_from_matches(const cli::Matches& matches);
cli::Command unoptimize_column_args_augment(cli::Command command);
cli::ParseResult<UnoptimizeColumnArgs> unoptimize_column_args_from_matches(const cli::Matches& matches);
cli::Command create_column_args_augment(cli::Command command);
cli::ParseResult<CreateColumnArgs> create_column_args_from_matches(const cli::Matches& matches);
cli::Command update_column_args_augment(cli::Command command);
cli::ParseResult<UpdateColumnArgs> update_column_args_from_matches(const cli::Matches& matches);
cli::Command delete_column_args_augment(cli::Command command);
cli::ParseResult<DeleteColumnArgs> delete_column_args_from_matches(const cli::Matches& matches);

// `--option`: split at the first '='; the name before it and the title after
// it (further '=' kept), each trimmed of white space. Refused with "select
// options must use the stable-name=Display title format" without '=', and
// with "select option names and titles cannot be empty" when a part is blank.
ids::ParsedArg<SelectOption> parse_select_option(std::string_view text);

}  // namespace brv::commands::ravo
