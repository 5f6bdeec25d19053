#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "cli/bind.h"
#include "commands/context_fwd.h"
#include "output/output_flags.h"

// The argument records of `brv skills download`, `upload` and `create`.
// Page and database arguments hold the dashed ID their value parser takes
// from an ID or a link; a directory that is not given is the current one.
namespace brv::commands::skills {

namespace download {
struct Args {
  std::string page{};
  std::optional<std::filesystem::path> directory{};  // where the skill directory is created
  bool force = false;
  std::optional<std::string> brivel_version{};  // `--brivel-version`, else BRIVEL_API_VERSION

  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

Status run(Context& ctx, const Args& args);
}  // namespace download

namespace upload {
struct Args {
  std::optional<std::filesystem::path> directory{};  // the skill directory holding SKILL.md
  std::optional<std::string> page{};                 // absent: `brivel_page_id` of the frontmatter
  bool allow_deleting_content = false;
  std::optional<std::string> brivel_version{};
  output::OutputFlags output{};

  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

Status run(Context& ctx, const Args& args);
}  // namespace upload

namespace create {
struct Args {
  std::string db{};
  std::optional<std::filesystem::path> directory{};  // the skill directory holding SKILL.md
  std::optional<std::string> brivel_version{};
  output::OutputFlags output{};

  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

Status run(Context& ctx, const Args& args);
}  // namespace create

}  // namespace brv::commands::skills
