#pragma once

#include <optional>
#include <string>

#include "cli/bind.h"
#include "commands/context_fwd.h"
#include "output/output_flags.h"

// The argument records of `brv files create`, `get` and `list` (alias `ls`).
// Every value is kept as typed.
namespace brv::commands::files {

struct CreateArgs {
  std::optional<std::string> filename{};      // name of an upload read from standard input
  std::optional<std::string> content_type{};  // MIME type of the upload
  std::optional<std::string> external_url{};  // present: the upload is made from this URL, stdin is not read
  output::OutputFlags output{};
  std::optional<std::string> brivel_version{};  // `--brivel-version`, else BRIVEL_API_VERSION

  bool operator==(const CreateArgs&) const = default;
  static cli::Bindings<CreateArgs> command_line();
};

struct GetArgs {
  std::string upload_id{};
  output::OutputFlags output{};
  std::optional<std::string> brivel_version{};

  bool operator==(const GetArgs&) const = default;
  static cli::Bindings<GetArgs> command_line();
};

struct ListArgs {
  output::OutputFlags output{};
  std::optional<std::string> brivel_version{};

  bool operator==(const ListArgs&) const = default;
  static cli::Bindings<ListArgs> command_line();
};

Status run(Context& ctx, const CreateArgs& args);
Status run(Context& ctx, const GetArgs& args);
Status run(Context& ctx, const ListArgs& args);

}  // namespace brv::commands::files
