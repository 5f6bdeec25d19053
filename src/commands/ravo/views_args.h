#pragma once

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

// The subcommands of `brv ravo views`, with the nested `properties` and
// `joins` groups, and their arguments.
namespace brv::commands::ravo {

// `views list`, `ls`: the saved views of a table.
struct ViewListArgs {
  std::string table_id{};  // as typed
  OutputArgs output{};

  bool operator==(const ViewListArgs&) const = default;
  static cli::Bindings<ViewListArgs> command_line();
};

// `views properties create`.
struct CreateViewPropertyArgs {
  std::string view_id{};  // as typed
  std::string name{};     // trimmed, never empty
  shared::ColumnTypeArg column_type = shared::ColumnTypeArg::Text;
  std::optional<std::string> related_collection_id{};  // lower-case dashed, never the nil UUID
  OutputArgs output{};

  bool operator==(const CreateViewPropertyArgs&) const = default;
  static cli::Bindings<CreateViewPropertyArgs> command_line();
};

// `views properties delete`, `rm`.
struct DeleteViewPropertyArgs {
  std::string view_id{};
  std::string property_id{};
  bool yes = false;
  OutputArgs output{};

  bool operator==(const DeleteViewPropertyArgs&) const = default;
  static cli::Bindings<DeleteViewPropertyArgs> command_line();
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
  static cli::Bindings<CreateViewJoinArgs> command_line();
};

// `views joins update`: every field of `create`, then the join to replace.
struct UpdateViewJoinArgs {
  CreateViewJoinArgs join{};
  std::string join_id{};  // as typed

  bool operator==(const UpdateViewJoinArgs&) const = default;
  static cli::Bindings<UpdateViewJoinArgs> command_line();
};

// `views joins delete`, `rm`.
struct DeleteViewJoinArgs {
  std::string view_id{};
  std::string join_id{};
  bool yes = false;
  OutputArgs output{};

  bool operator==(const DeleteViewJoinArgs&) const = default;
  static cli::Bindings<DeleteViewJoinArgs> command_line();
};

// `views detach-data-source`.
struct DetachViewDataSourceArgs {
  std::string view_id{};  // as typed, also when it is a link
  bool yes = false;
  OutputArgs output{};

  bool operator==(const DetachViewDataSourceArgs&) const = default;
  static cli::Bindings<DetachViewDataSourceArgs> command_line();
};

// The alternatives whose record is shared with another subcommand carry it
// in a wrapper named after the subcommand.
struct GetView {  // `views get`
  ViewArgs args{};
  bool operator==(const GetView&) const = default;
  static cli::Bindings<GetView> command_line();
};
struct ListViewJoins {  // `views joins list`, `ls`
  ViewArgs args{};
  bool operator==(const ListViewJoins&) const = default;
  static cli::Bindings<ListViewJoins> command_line();
};

// `views properties`: Create, Delete.
using PropertiesCommand = std::variant<CreateViewPropertyArgs, DeleteViewPropertyArgs>;
// `views joins`: List, Update, Create, Delete.
using JoinsCommand = std::variant<ListViewJoins, UpdateViewJoinArgs, CreateViewJoinArgs, DeleteViewJoinArgs>;
// `views`: List, Get, Properties, Joins, DetachDataSource.
using ViewsCommand =
    std::variant<ViewListArgs, GetView, PropertiesCommand, JoinsCommand, DetachViewDataSourceArgs>;

// Adds the subcommands to the `views` node (with the `properties` and
// `joins` groups complete); the node's about and required-subcommand
// settings are the caller's.
cli::Command views_command_augment(cli::Command views);
cli::ParseResult<ViewsCommand> views_command_from_matches(const cli::Matches& matches);

// Each: its own checks of its input (`properties create`, views.h), the
// sign-in (ravo_session.h), then its calls.
Status run(Context& ctx, const ViewListArgs& args);
Status run(Context& ctx, const GetView& command);
Status run(Context& ctx, const CreateViewPropertyArgs& args);
Status run(Context& ctx, const DeleteViewPropertyArgs& args);
Status run(Context& ctx, const ListViewJoins& command);
Status run(Context& ctx, const CreateViewJoinArgs& args);
Status run(Context& ctx, const UpdateViewJoinArgs& args);
Status run(Context& ctx, const DeleteViewJoinArgs& args);
Status run(Context& ctx, const DetachViewDataSourceArgs& args);

}  // namespace brv::commands::ravo
