#pragma once

#include <optional>
#include <string>

#include "cli/bind.h"
#include "commands/context_fwd.h"
#include "commands/shared/new_project/new_project_flags.h"
#include "output/output_flags.h"

// The arguments of the apps project commands: `apps new`, `apps link`,
// `apps deploy` and `apps setup`, each with its run. ID values are kept
// exactly as typed (the value checks only refuse what is not a dashed UUID).
namespace brv::commands::apps {

namespace new_ {
struct Args {
  std::optional<std::string> directory{};  // any text, the empty text included
  shared::new_project::NewProjectFlags project;
  bool pnpm = false;  // never with no_install
  std::optional<std::string> template_{};  // never empty

  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

// "Environment Variables:" with the cookbook branch.
std::string after_help();

Status run(Context& ctx, const Args& args);
}  // namespace new_

namespace link {
struct Args {
  std::string app_id{};                       // dashed UUID
  std::optional<std::string> workspace_id{};  // dashed UUID

  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

// "Environment Variables:" that choose the app config, environment and workspace.
std::string after_help();

Status run(Context& ctx, const Args& args);
}  // namespace link

namespace deploy {
struct Args {
  std::optional<std::string> name{};  // required by the logic to create, refused to update
  std::optional<std::string> description{};
  bool no_git = false;  // walk the file system instead of asking git
  output::OutputFlags output{};

  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

Status run(Context& ctx, const Args& args);
}  // namespace deploy

namespace setup {
struct Args {
  std::optional<std::string> worker_id{};  // dashed UUID
  output::OutputFlags output{};

  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

Status run(Context& ctx, const Args& args);
}  // namespace setup

}  // namespace brv::commands::apps
