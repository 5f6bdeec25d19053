/*
 * Writes a CliError on a styled stream as one "error:" line, one "hint:" line per line of its hint
 * and, under verbose output, one "caused by:" line per link of its source chain. shown_hint
 * chooses the hint and split_hint_lines breaks it into lines. The results of the writes are
 * discarded, so rendering an error can never fail in turn.
 */
#include "error/render.h"

#include "output/style.h"

namespace brv::error {

namespace style = output::style;

std::vector<std::string_view> split_hint_lines(std::string_view hint) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < hint.size()) {
    std::size_t lf = hint.find('\n', start);
    if (lf == std::string_view::npos) {
      lines.push_back(hint.substr(start));
      break;
    }
    std::size_t end = lf;
    // Only the carriage return right before each line feed is dropped, so "a\r\nb" becomes "a" and
    // "b", while a lone carriage return elsewhere stays in the line.
    if (end > start && hint[end - 1] == '\r') --end;
    lines.push_back(hint.substr(start, end - start));
    start = lf + 1;
  }
  return lines;
}

std::optional<std::string> shown_hint(const CliError& error) {
  if (error.kind() == CliError::Kind::Keychain) return std::string(kKeychainHint);
  if (error.has_hint_slot()) return error.hint();
  return std::nullopt;
}

namespace {

// The variants whose source --verbose shows.
bool shows_source(CliError::Kind kind) {
  using K = CliError::Kind;
  // Kinds that are not listed fall to the default, User among them, and print no cause chain even
  // with --verbose.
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

void render_cli_error_to(output::StyledStream& stream, const CliError& error, bool verbose) {
  (void)stream.write_pieces({style::kErrorLabel, "error:", style::kReset, " ", fmt_cli_error(error), "\n"});
  if (auto hint = shown_hint(error)) {
    for (std::string_view line : split_hint_lines(*hint))
      (void)stream.write_pieces(
          {"  ", style::kHintLabel, "hint:", style::kReset, " ", style::kDim, line, style::kReset, "\n"});
  }
  if (!verbose || !shows_source(error.kind())) return;
  // Walks from the error's direct source through each cause until a cause is null, writing one
  // line for each.
  for (const ErrorSource* cause = error.source(); cause != nullptr; cause = cause->cause())
    (void)stream.write_pieces({"  ", style::kDim, "caused by:", style::kReset, " ", cause->text(), "\n"});
}

}  // namespace brv::error
