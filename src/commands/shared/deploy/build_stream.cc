/*
 * Follows the newline-delimited JSON log of a server-side build. follow_build_stream splits body
 * chunks into lines and hands each line to a handler. The worker and app handlers share one
 * template that prints log events, keeps results in the state's outcome, and turns an error line
 * into the build-failure error that stops the reading. Every line printed goes to the state's
 * output stream.
 */
#include "commands/shared/deploy/build_stream.h"

#include <variant>
#include <vector>

#include "ids/id_text.h"
#include "output/server_text.h"
#include "output/style.h"
#include "records/workers/stream_framing.h"

namespace brv::commands::shared::deploy {

namespace {


// Line is the parsed line type, and Parse returns a value that is empty for lines outside this
// stream.
template <class Line, class Outcome, class Parse>
Status handle_line(std::string_view line, BuildStreamState<Outcome>& state, Parse parse) {
  if (records::is_blank_line(line)) return {};
  auto parsed = parse(line);
  if (!parsed) return {};  // not a line of this stream: skipped without a word
  const Line& record = *parsed;
  if (const auto* log = std::get_if<records::BuildStreamLog>(&record)) {
    print_build_log_event(state.out, log->event);
    return {};
  }
  // When take_line returns false, the code past this point reads outcome.error as the build's
  // error message.
  if (records::take_line(state.outcome, record)) return {};

  // The build's own message, made safe for the terminal.
  const std::string message = output::sanitize_server_text(*state.outcome.error);
  (void)state.out.write_pieces({output::style::kErrorLabel, "[build:error]", output::style::kReset, " ", message, "\n"});
  // With kind_text "Worker", this gives "Worker build failed: <message>" with the state's hint.
  return error::api_error_with_hint(state.kind_text + " build failed: " + message, state.hint);
}

}  // namespace

Status follow_build_stream(const ChunkReader& read_chunk, const LineHandler& handle) {
  records::LineSplitter splitter;
  std::string chunk;
  std::vector<std::string> lines;
  for (;;) {
    api::HttpResult<bool> more = read_chunk(chunk);
    if (!more) return CliError::network("Failed to read build stream", more.error().source());
    // A false from read_chunk marks the end of the body.
    if (!*more) break;
    // The list is cleared so each chunk's completed lines are handled exactly once.
    lines.clear();
    // feed returns false when a line has passed the cap.
    const bool fits = splitter.feed(chunk, lines);
    // Lines completed before the overlong one are still shown.
    for (const std::string& line : lines) BRV_TRY_STATUS(handle(line));
    if (!fits) {
      return CliError::network("Failed to read build stream: " + records::stream_line_too_long_text(), nullptr);
    }
  }
  // The text after the last line feed is always handed over, even when empty; an empty line is
  // blank, so the line handlers skip it.
  return handle(splitter.finish().value_or(std::string()));
}

void print_build_log_event(output::StyledStream& out, const records::BuildLogEvent& event) {
  // Only the exact stream name "stderr" gets the err prefix.
  const char* prefix = event.stream == "stderr" ? "[build:err]" : "[build:out]";
  std::string_view data = event.data;
  while (!data.empty()) {
    const std::size_t lf = data.find('\n');
    std::string_view piece = data.substr(0, lf);
    // For example, data "a\n\n  b" splits into "a", "" and "  b": the empty piece is skipped and
    // "b" is printed trimmed. A last piece without a line feed is still printed.
    data = lf == std::string_view::npos ? std::string_view() : data.substr(lf + 1);
    const std::string_view trimmed = ids::trim_white_space(piece);
    if (trimmed.empty()) continue;
    (void)out.write_pieces({output::style::kDim, prefix, output::style::kReset, " ",
                            output::sanitize_server_text(trimmed), "\n"});
  }
}

Status handle_worker_build_stream_line(std::string_view line, WorkerBuildStreamState& state) {
  return handle_line<records::WorkerBuildStreamLine>(line, state, records::parse_worker_build_stream_line);
}

Status handle_app_build_stream_line(std::string_view line, AppBuildStreamState& state) {
  return handle_line<records::AppBuildStreamLine>(line, state, records::parse_app_build_stream_line);
}

}  // namespace brv::commands::shared::deploy
