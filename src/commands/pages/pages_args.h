#pragma once

#include <optional>
#include <string>

#include "cli/bind.h"
#include "commands/context_fwd.h"
#include "commands/pages/page_parent.h"
#include "output/output_flags.h"

// The argument records of `brv pages trash`, `get`, `create` and `edit`
// (hidden alias `update`). Page IDs are kept as typed: the pages logic
// resolves them.
namespace brv::commands::pages {

struct TrashArgs {
  std::string page_id{};
  bool yes = false;
  std::optional<std::string> brivel_version{};  // `--brivel-version`, else BRIVEL_API_VERSION

  bool operator==(const TrashArgs&) const = default;
  static cli::Bindings<TrashArgs> command_line();
};

struct GetArgs {
  std::string page_id{};
  bool json = false;  // `get` has no `--plain`
  std::optional<std::string> brivel_version{};

  bool operator==(const GetArgs&) const = default;
  static cli::Bindings<GetArgs> command_line();
};

struct CreateArgs {
  std::optional<PageParent> parent{};
  std::optional<std::string> content{};  // Markdown; absent: standard input or the editor
  std::optional<std::string> brivel_version{};
  output::OutputFlags output{};

  bool operator==(const CreateArgs&) const = default;
  static cli::Bindings<CreateArgs> command_line();
};

// The record of `edit`.
struct UpdateArgs {
  std::string page_id{};
  std::optional<std::string> content{};
  bool allow_deleting_content = false;
  std::optional<std::string> brivel_version{};
  output::OutputFlags output{};

  bool operator==(const UpdateArgs&) const = default;
  static cli::Bindings<UpdateArgs> command_line();
};

Status run(Context& ctx, const TrashArgs& args);
Status run(Context& ctx, const GetArgs& args);
Status run(Context& ctx, const CreateArgs& args);
Status run(Context& ctx, const UpdateArgs& args);

}  // namespace brv::commands::pages
