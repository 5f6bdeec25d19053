#include "output/error_render.h"

#include "error/hint.h"
#include "output/server_text.h"
#include "output/style.h"

namespace brv::output {

using error::ErrorSource;
using error::fmt_cli_error;
using error::shown_hint;
using error::split_hint_lines;

namespace {

// The variants whose source --verbose shows.
bool shows_source(CliError::Kind kind) {
  using K = CliError::Kind;
  switch (kind) {
    case K::Network:
    case K::ResponseBody:
    case K::ResponseJson:
    case K::Csv:
    case K::IoWithHint:
    case K::Io:
    case K::Json:
    case K::Keychain:
      return true;
    default:
      return false;
  }
}

}  // namespace

void render_cli_error_to(StyledStream& stream, const CliError& error, bool verbose) {
  if (error::is_child_exit(error)) return;
  (void)stream.write_pieces({style::kErrorLabel, "error:", style::kReset, " ", fmt_cli_error(error), "\n"});
  if (auto hint = shown_hint(error)) {
    for (std::string_view line : split_hint_lines(*hint))
      (void)stream.write_pieces(
          {"  ", style::kHintLabel, "hint:", style::kReset, " ", style::kDim, line, style::kReset, "\n"});
  }
  if (!shows_source(error.kind())) return;
  // A cause often quotes what a server or a file held (a reader's message
  // names the value it refused), so it is shown made safe for a terminal.
  // Without --verbose only a limit the program reached is shown.
  for (const ErrorSource* cause = error.source(); cause != nullptr; cause = cause->cause()) {
    if (!verbose && !cause->shown_always()) continue;
    const std::string text = sanitize_server_text(cause->text());
    (void)stream.write_pieces({"  ", style::kDim, "caused by:", style::kReset, " ", text, "\n"});
  }
}

}  // namespace brv::output
