#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/bind.h"
#include "cli/command.h"
#include "cli/matches.h"
#include "commands/context_fwd.h"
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
  static cli::Bindings<OptimizeColumnArgs> command_line();
};

// `columns unoptimize`.
struct UnoptimizeColumnArgs {
  std::string table_id{};
  std::string column_id{};
  bool yes = false;
  OutputArgs output{};

  bool operator==(const UnoptimizeColumnArgs&) const = default;
  static cli::Bindings<UnoptimizeColumnArgs> command_line();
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
  static cli::Bindings<CreateColumnArgs> command_line();
};

// `columns update`: a new display title.
struct UpdateColumnArgs {
  std::string table_id{};
  std::string column_id{};
  std::string title{};  // as typed; the run trims it
  OutputArgs output{};

  bool operator==(const UpdateColumnArgs&) const = default;
  static cli::Bindings<UpdateColumnArgs> command_line();
};

// `columns delete`, `rm`.
struct DeleteColumnArgs {
  std::string table_id{};
  std::string column_id{};
  bool yes = false;
  OutputArgs output{};

  bool operator==(const DeleteColumnArgs&) const = default;
  static cli::Bindings<DeleteColumnArgs> command_line();
};

// One alternative per subcommand, in definition order.
using ColumnsCommand =
    std::variant<OptimizeColumnArgs, UnoptimizeColumnArgs, CreateColumnArgs, UpdateColumnArgs, DeleteColumnArgs>;

// Each: its own checks of its input (`create`, columns.h), the sign-in
// (ravo_session.h), then its calls. A successful `create` with a related
// collection adds that collection to the related-collection completion cache.
Status run(Context& ctx, const OptimizeColumnArgs& args);
Status run(Context& ctx, const UnoptimizeColumnArgs& args);
Status run(Context& ctx, const CreateColumnArgs& args);
Status run(Context& ctx, const UpdateColumnArgs& args);
Status run(Context& ctx, const DeleteColumnArgs& args);

// Adds the five subcommands to the `columns` node; the node's about and
// required-subcommand settings are the caller's.
cli::Command columns_command_augment(cli::Command columns);
cli::ParseResult<ColumnsCommand> columns_command_from_matches(const cli::Matches& matches);

// `--option`: split at the first '='; the name before it and the title after
// it (further '=' kept), each trimmed of white space. Refused with "select
// options must use the stable-name=Display title format" without '=', and
// with "select option names and titles cannot be empty" when a part is blank.
ids::ParsedArg<SelectOption> parse_select_option(std::string_view text);

}  // namespace brv::commands::ravo
