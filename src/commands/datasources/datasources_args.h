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
#include "output/output_flags.h"
#include "commands/shared/value_parsers.h"

// The command line of `brv datasources`: one argument record per
// subcommand, its bindings, and the parsed command.
namespace brv::commands::datasources {

inline constexpr std::uint64_t kDefaultQueryLimit = 25;

// `datasources query <ID_OR_URL>`.
struct QueryArgs {
  std::string id{};                                    // lower-case dashed, also from a link
  std::uint64_t limit = kDefaultQueryLimit;            // at least 1
  std::optional<std::string> start_cursor{};
  std::vector<shared::SortSpec> sort{};                // in command-line order
  std::optional<std::string> filter{};                 // raw JSON as typed
  std::optional<std::filesystem::path> filter_file{};  // "-" is standard input
  std::optional<std::string> brivel_version{};         // option, else BRIVEL_API_VERSION
  output::OutputFlags output{};

  bool operator==(const QueryArgs&) const = default;
  static cli::Bindings<QueryArgs> command_line();
};

// `datasources resolve <ID>`.
struct ResolveArgs {
  std::string id{};  // as typed; the run sends it as it is
  std::optional<std::string> brivel_version{};
  output::OutputFlags output{};

  bool operator==(const ResolveArgs&) const = default;
  static cli::Bindings<ResolveArgs> command_line();
};

// `datasources create-from-ravo <TABLE_ID> --parent <PAGE>` (Ravo alpha).
struct CreateFromRavoArgs {
  std::string table_id{};  // as typed
  std::string parent{};    // page ID, lower-case dashed
  std::optional<std::string> idempotency_key{};
  std::optional<std::string> brivel_version{};
  output::OutputFlags output{};

  bool operator==(const CreateFromRavoArgs&) const = default;
  static cli::Bindings<CreateFromRavoArgs> command_line();
};

// `datasources subsets list <DATA_SOURCE_ID>`, alias `ls` (Ravo alpha).
struct ListSubsetsArgs {
  std::string data_source_id{};  // lower-case dashed, also from a link
  std::optional<std::string> brivel_version{};
  output::OutputFlags output{};

  bool operator==(const ListSubsetsArgs&) const = default;
  static cli::Bindings<ListSubsetsArgs> command_line();
};

// `datasources subsets`: its one subcommand, `list`.
struct SubsetsArgs {
  ListSubsetsArgs list{};

  bool operator==(const SubsetsArgs&) const = default;
  static cli::Bindings<SubsetsArgs> command_line();
};

// The parsed `brv datasources` command, one alternative per subcommand.
using DatasourcesCommand = std::variant<QueryArgs, ResolveArgs, CreateFromRavoArgs, SubsetsArgs>;

// The runs: query_command.h, resolve_command.h and ravo_tools.h.
Status run(Context& ctx, const QueryArgs& args);
Status run(Context& ctx, const ResolveArgs& args);
Status run(Context& ctx, const CreateFromRavoArgs& args);
Status run(Context& ctx, const SubsetsArgs& args);

// Adds `list` (alias `ls`) below `subsets` and makes a subcommand required;
// reads it back.
cli::Command subsets_command_augment(cli::Command command);
cli::ParseResult<SubsetsArgs> subsets_commands_from_matches(const cli::Matches& matches);

// Adds the four subcommands below `datasources` with their about texts and
// visibility, in definition order. The node's own about and settings are
// the caller's.
cli::Command datasources_command_augment(cli::Command command);

// Reads the matches of `datasources` into the chosen subcommand.
cli::ParseResult<DatasourcesCommand> datasources_command_from_matches(const cli::Matches& matches);

// The long-help text of `query`, `resolve` and the group itself.
std::string query_after_help();

}  // namespace brv::commands::datasources
