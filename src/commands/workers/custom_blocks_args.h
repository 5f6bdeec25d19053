#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/arg.h"
#include "cli/bind.h"
#include "cli/command.h"
#include "cli/matches.h"
#include "commands/context_fwd.h"
#include "output/output_flags.h"
#include "commands/shared/value_parsers.h"
#include "ids/id_reference.h"

// The subcommands of the hidden `brv workers customblocks` group:
// `quickstart`, `dev`, `make` and `sample`.
namespace brv::commands::workers::custom_block {

namespace quickstart {
struct Args {
  std::string template_{};                 // catalogue template ID as typed; not checked here
  std::optional<std::string> directory{};  // absent: the current directory
  std::optional<std::string> name{};       // absent: the template ID
  output::OutputFlags output{};

  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

// Build and download (custom_block/quickstart.h); no environment check.
Status run(Context& ctx, const Args& args);
}  // namespace quickstart

namespace dev {
struct Args {
  std::optional<std::filesystem::path> path{};  // absent: "."
  std::optional<std::uint16_t> port{};          // 1 to 65535
  bool json = false;
  // The words after "--", in order and byte for byte (not necessarily UTF-8).
  std::vector<std::string> passthrough{};

  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

// The long-help text: how to read the startup record.
std::string long_help();

// The dev shell (custom_block/dev.h); no credentials, no environment check.
Status run(Context& ctx, const Args& args);
}  // namespace dev

namespace make {
struct Args {
  std::optional<ids::TargetRef> target{};
  std::optional<std::string> key{};
  std::optional<std::string> bindings{};  // a JSON array or "@<path>", as typed; read by the command
  std::optional<std::string> brivel_version{};  // `--brivel-version`, else BRIVEL_API_VERSION
  output::OutputFlags output{};

  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

// The long-help text: the bindings format, then the environment section.
std::string long_help();

// The make command (custom_block/make.cc).
Status run(Context& ctx, const Args& args);
}  // namespace make

namespace sample {
inline constexpr std::uint64_t kDefaultLimit = 10;

// With `schema_only`: `row_only` false, no sort, no filter, `limit` 10.
struct Args {
  std::string id{};  // data source or database ID, lower-case dashed (also from a link)
  std::uint64_t limit = kDefaultLimit;     // 1 to 50
  bool schema_only = false;
  bool row_only = false;
  std::vector<shared::SortSpec> sort{};      // in command-line order
  std::optional<std::string> filter{};       // raw filter JSON as typed
  std::optional<std::filesystem::path> filter_file{};  // "-" is standard input
  std::optional<std::filesystem::path> out{};
  bool overwrite = false;
  std::optional<std::string> brivel_version{};  // `--brivel-version`, else BRIVEL_API_VERSION

  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

// The long-help text: examples, notes, then the environment section.
std::string long_help();

// The sample command (custom_block/sample.cc).
Status run(Context& ctx, const Args& args);
}  // namespace sample

// One alternative per subcommand: Quickstart, Dev, Make, Sample.
using CustomBlocksCommand = std::variant<quickstart::Args, dev::Args, make::Args, sample::Args>;

// Adds the four subcommands to the parent `customblocks`; the parent's about,
// visibility and required-subcommand settings are the caller's.
cli::Command custom_blocks_commands_augment(cli::Command parent);
cli::ParseResult<CustomBlocksCommand> custom_blocks_commands_from_matches(const cli::Matches& matches);

// Completion of `<TEMPLATE>` of `quickstart`: the ready custom-block templates
// of the cached catalogue. A named placeholder until that completion lands;
// it proposes nothing.
std::vector<cli::Candidate> complete_custom_block_template_id(std::string_view current);

// Completion of `--bindings` of `make`: "@" followed by file-system paths.
// A named placeholder until that completion lands; it proposes nothing.
std::vector<cli::Candidate> complete_at_file_path(std::string_view current);

}  // namespace brv::commands::workers::custom_block
