#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/bind.h"
#include "cli/command.h"
#include "cli/matches.h"
#include "commands/context_fwd.h"
#include "commands/ravo/shared_args.h"
#include "commands/shared/enumerations.h"

// The subcommands of `brv ravo rows` and their arguments.
namespace brv::commands::ravo {

// `rows get`: one row by its stable ID, optionally through a view.
struct GetRowArgs {
  std::string table_id{};                // as typed
  std::string row_id{};                  // as typed
  std::optional<std::string> view_id{};  // as typed; may come with the table ID
  OutputArgs output{};

  bool operator==(const GetRowArgs&) const = default;
  static cli::Bindings<GetRowArgs> command_line();
};

// `rows query`: the rows of a table or of a view. Exactly one of `table_id`
// and `view_id` is set; the query comes from `query`, `query_file`, or
// `filter_file` and `sort_file`, or none of them. The JSON is read by the run.
struct QueryArgs {
  std::optional<std::string> table_id{};
  std::optional<std::string> view_id{};
  std::optional<std::string> query{};  // JSON text as typed
  std::optional<std::filesystem::path> query_file{};
  std::optional<std::filesystem::path> filter_file{};
  std::optional<std::filesystem::path> sort_file{};
  std::vector<std::string> columns{};  // in command-line order
  std::optional<std::string> cursor{};  // never with `offset`
  std::optional<std::uint64_t> offset{};
  std::optional<std::uint64_t> limit{};  // 1 to 10000; absent: the run's default
  bool all = false;                      // never with `limit`
  OutputArgs output{};

  bool operator==(const QueryArgs&) const = default;
  static cli::Bindings<QueryArgs> command_line();
};

// `rows import`: upsert the rows of a CSV file. No output switches.
struct ImportRowsArgs {
  std::string table_id{};
  std::filesystem::path file{};                    // as typed
  std::optional<std::filesystem::path> mapping{};  // as typed
  std::vector<std::string> mappings{};             // `--map DESTINATION=HEADER`, split by the run
  std::vector<std::string> date_formats{};         // `--date-format DESTINATION=FORMAT`, split by the run
  bool ignore_unmapped = false;
  bool dry_run = false;
  std::optional<shared::InputFormatArg> input_format{};  // absent: the run infers it from the file name

  bool operator==(const ImportRowsArgs&) const = default;
  static cli::Bindings<ImportRowsArgs> command_line();
};

// One alternative per subcommand, in definition order.
using RowsCommand = std::variant<GetRowArgs, QueryArgs, ImportRowsArgs>;

// Adds `get`, `query` and `import` to the `rows` node; the node's about and
// required-subcommand settings are the caller's.
cli::Command rows_command_augment(cli::Command rows);
cli::ParseResult<RowsCommand> rows_command_from_matches(const cli::Matches& matches);

// Each: the sign-in (ravo_session.h), then its calls.
Status run(Context& ctx, const GetRowArgs& args);
Status run(Context& ctx, const QueryArgs& args);
Status run(Context& ctx, const ImportRowsArgs& args);

}  // namespace brv::commands::ravo
