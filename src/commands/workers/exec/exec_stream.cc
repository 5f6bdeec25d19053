#include "commands/workers/exec/exec_stream.h"

#include <functional>
#include <string>
#include <type_traits>
#include <variant>

#include <nlohmann/json.hpp>

#include "api/body_read_ahead.h"
#include "ids/id_text.h"
#include "json/text_writer.h"
#include "json/value_writer.h"
#include "output/server_text.h"
#include "output/style.h"
#include "records/workers/stream_framing.h"
#include "records/workers/stream_line.h"
#include "text/utf8.h"

namespace brv::commands::workers::exec {

namespace {

constexpr std::string_view kReadFailed = "Failed to read exec stream";

}  // namespace

Status handle_exec_stream_line(const Context& ctx, std::string_view line, output::StyledStream& err,
                               records::ExecOutcome& outcome) {
  return ExecLinePrinter(ctx, err).handle(line, outcome);
}

Status ExecLinePrinter::handle(std::string_view line, records::ExecOutcome& outcome) {
  auto parsed = records::parse_exec_stream_line(line);
  if (!parsed) return {};
  records::take_line(outcome, *parsed);
  return std::visit(
      [&](const auto& entry) -> Status {
        using Entry = std::decay_t<decltype(entry)>;
        if constexpr (std::is_same_v<Entry, records::ExecStreamResult>) {
          std::string text = json::to_pretty_text(entry.result);
          if (stdout_terminal_) json::escape_c1_controls(text);
          flush();
          return ctx_.write_stdout(text + "\n");
        } else if constexpr (std::is_same_v<Entry, records::ExecStreamError>) {
          const std::string message = output::sanitize_server_text(entry.error);
          (void)err_.gather(batch_, {output::style::kErrorLabel, "error:", output::style::kReset, " ", message, "\n"});
        } else {
          print_log(entry.event.stream, entry.event.data);
        }
        return {};
      },
      *parsed);
}

bool ExecLinePrinter::handle_compact_log(std::string_view bytes) {
  std::string_view stream;
  if (!records::read_compact_exec_log(bytes, stream, data_)) return false;
  print_log(stream, data_);
  return true;
}

void ExecLinePrinter::flush_if_large() {
  if (batch_.size() >= kLargeBatchBytes) flush();
}

std::string ExecLinePrinter::styled_prefix(std::string_view label) {
  return std::string(output::style::kDim) + std::string(label) + output::style::kReset + " ";
}

std::string ExecLinePrinter::visible(output::StyledStream& err, std::string_view text) {
  std::string shown;
  if (err.stream().kind() == output::ColorKind::Strip) {
    output::EscapeStripper().feed(text, shown);
  } else {
    shown = text;
  }
  return shown;
}

void ExecLinePrinter::print_log(std::string_view stream, std::string_view data) {
  const bool err_stream = stream == "stderr";
  // Data without an escape character needs no colour layer: the label's
  // leading style sequence brings the layer's escape stripping back to rest
  // whatever an earlier line left open, and plain text passes it unchanged,
  // so the line reaches the file as the visible label, the data and a line
  // feed. The layer's state is not carried on, which is safe because every
  // piece handed to it later starts with a style sequence too.
  if (!stderr_terminal_ && !err_.hyperlinks() && data.find('\x1b') == std::string_view::npos) {
    batch_.append(err_stream ? err_visible_ : out_visible_);
    batch_.append(data);
    batch_.push_back('\n');
    return;
  }
  const std::string_view prefix = err_stream ? err_prefix_ : out_prefix_;
  // The worker's output is data, shown unchanged unless a terminal would
  // act on its escape sequences.
  std::string safe;
  if (stderr_terminal_) data = safe = output::sanitize_server_text_multiline(data);
  (void)err_.gather(batch_, {prefix, data, "\n"});
}

Status read_exec_stream(const Context& ctx, api::OpenResponse& response) {
  output::StyledStream err = ctx.stderr_stream();
  ExecLinePrinter printer(ctx, err);
  records::ExecOutcome outcome;
  records::LineSplitter splitter;
  std::string chunk;
  std::string decoded;
  // A result that could not be written: the lines after it are not shown.
  Status written;
  const std::function<void(std::string_view)> handle = [&](std::string_view bytes) {
    if (!written) return;
    printer.flush_if_large();
    if (printer.handle_compact_log(bytes)) return;  // the common line, read in place
    // A line feed never falls inside a UTF-8 sequence, so decoding each line
    // on its own reads the body as one text. A well-formed line is read in
    // place; only an ill-formed one is copied with its bad bytes replaced.
    std::string_view text = bytes;
    if (!text::is_valid_utf8(bytes)) {
      decoded = text::to_utf8_lossy(bytes);
      text = decoded;
    }
    const std::string_view trimmed = ids::trim_white_space(text);
    if (!trimmed.empty()) written = printer.handle(trimmed, outcome);
  };
  // The next pieces are received while the last ones are shown.
  api::BodyReadAhead body(response);
  for (;;) {
    api::HttpResult<bool> more = body.read_chunk(chunk);
    if (!more) return CliError::network(std::string(kReadFailed), more.error().source());
    if (!*more) break;
    const bool fits = splitter.feed(chunk, handle);
    printer.flush();  // the lines this piece completed, in one write
    if (!written) return written;
    if (!fits) {
      return CliError::network(std::string(kReadFailed) + ": " + records::stream_line_too_long_text(), nullptr);
    }
  }
  if (auto rest = splitter.finish()) handle(*rest);
  printer.flush();
  if (!written) return written;
  switch (outcome.end()) {
    case records::StreamEnd::Error:
      return error::api_error_with_hint("Run failed.", std::string(kRunFailedHint));
    case records::StreamEnd::Cut:
      return CliError::network(std::string(kReadFailed),
                               error::ErrorSource::make("the stream ended before a result line"));
    case records::StreamEnd::Result:
      break;
  }
  return {};
}

}  // namespace brv::commands::workers::exec
