#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/command.h"
#include "cli/matches.h"
#include "commands/ravo/shared_args.h"
#include "commands/shared/enumerations.h"

// The subcommands of `brv ravo views`, with the nested `properties` and
// `joins` groups, and their arguments.
namespace brv::commands::ravo {

// `views list`, `ls`: the saved views of a table.
struct ViewListArgs {
  std::string table_id{};  // as typed
  OutputArgs output{};

  bool operator==(const ViewListArgs&) const = default;
};

// `views properties create`.
struct CreateViewPropertyArgs {
  std::string view_id{};  // as typed
  std::string name{};     // trimmed, never empty
  shared::ColumnTypeArg column_type = shared::ColumnTypeArg::Text;
  std::optional<std::string> related_collection_id{};  // lower-case dashed, never the nil UUID
  OutputArgs output{};

  bool operator==(const CreateViewPropertyArgs&) const = default;
};

// `views properties delete`, `rm`.
struct DeleteViewPropertyArgs {
  std::string view_id{};
  std::string property_id{};
  bool yes = false;
  OutputArgs output{};

  bool operator==(const DeleteViewPropertyArgs&) const = default;
};

// `views joins create`: the join's target, keys and projected properties.
struct CreateViewJoinArgs {
  std::string view_id{};                            // as typed
  std::string target_id{};                          // lower-case dashed ID taken from the value
  std::string left_key{};                           // trimmed, never empty
  std::string right_key{};                          // trimmed, never empty
  std::vector<std::string> selected_property_ids{};  // each trimmed, never empty; at least one
  std::optional<std::string> brivel_version{};       // option, else BRIVEL_API_VERSION
  OutputArgs output{};

  bool operator==(const CreateViewJoinArgs&) const = default;
};

// `views joins update`: every field of `create`, then the join to replace.
struct UpdateViewJoinArgs {
  CreateViewJoinArgs join{};
  std::string join_id{};  // as typed

  bool operator==(const UpdateViewJoinArgs&) const = default;
};

// `views joins delete`, `rm`.
struct DeleteViewJoinArgs {
  std::string view_id{};
  std::string join_id{};
  bool yes = false;
  OutputArgs output{};

  bool operator==(const DeleteViewJoinArgs&) const = default;
};

// `views detach-data-source`.
struct DetachViewDataSourceArgs {
  std::string view_id{};  // as typed, also when it is a link
  bool yes = false;
  OutputArgs output{};

  bool operator==(const DetachViewDataSourceArgs&) const = default;
};

// `views properties`: Create, Delete.
using PropertiesCommand = std::variant<CreateViewPropertyArgs, DeleteViewPropertyArgs>;
// `views joins`: List, Update, Create, Delete.
using JoinsCommand = std::variant<ViewArgs, UpdateViewJoinArgs, CreateViewJoinArgs, DeleteViewJoinArgs>;
// `views`: List, Get, Properties, Joins, DetachDataSource.
using ViewsCommand =
    std::variant<ViewListArgs, ViewArgs, PropertiesCommand, JoinsCommand, DetachViewDataSourceArgs>;

// Adds the subcommands to the `views` node (with the `properties` and
// `joins` groups complete); the node's about and required-subcommand
// settings are the caller's.
cli::Command views_command_augment(cli::Command views);
cli::ParseResult<ViewsCommand> views_command_from_matches(const cli::Matches& matches);

cli::Command view_list_args_augment(cli::Command command);
cli::ParseResult<ViewListArgs> view_list_args_from_matches(const cli::Matches& matches);
cli::Command create_view_property_args_augment(cli::Command command);
cli::ParseResult<CreateViewPropertyArgs> create_view_property_args_from_matches(const cli::Matches& matches);
cli::Command delete_view_property_args_augment(cli::Command command);
cli::ParseResult<DeleteViewPropertyArgs> delete_view_property_args_from_matches(const cli::Matches& matches);
// Adds `<VIEW_ID>`, `--target-id`, `--left-key`, `--right-key`, `--property`,
// `--brivel-version`, the output switches and the target-resolution text.
cli::Command create_view_join_args_augment(cli::Command command);
cli::ParseResult<CreateViewJoinArgs> create_view_join_args_from_matches(const cli::Matches& matches);
cli::Command update_view_join_args_augment(cli::Command command);
cli::ParseResult<UpdateViewJoinArgs> update_view_join_args_from_matches(const cli::Matches& matches);
cli::Command delete_view_join_args_augment(cli::Command command);
cli::ParseResult<DeleteViewJoinArgs> delete_view_join_args_from_matches(const cli::Matches& matches);
cli::Command detach_view_data_source_args_augment(cli::Command command);
cli::ParseResult<DetachViewDataSourceArgs> detach_view_data_source_args_from_matches(const cli::Matches& matches);

}  // namespace brv::commands::ravo
