#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "api/http_types.h"
#include "error/result.h"
#include "output/styled_stream.h"
#include "records/workers/stream_line.h"
#include "records/workers/stream_outcome.h"

// The streamed log of a server-side build: newline-delimited JSON lines,
// shown on standard error as they arrive ("[build:out] ...",
// "[build:err] ..."), the result kept for the caller, an error line ending
// the build.
namespace brv::commands::shared::deploy {

// Hands the next piece of the body to `chunk` (replacing what it held);
// false at the end of the body (OpenResponse::read_chunk).
using ChunkReader = std::function<api::HttpResult<bool>(std::string& chunk)>;

// Takes one line of the stream (bytes without the line feed; a carriage
// return before it is kept).
using LineHandler = std::function<Status(std::string_view line)>;

// Reads the body chunk by chunk and hands every line to `handle` as soon as
// its line feed has arrived, then the unfinished rest once at the end (also
// when empty). The first error of the handler ends the reading. A failed
// read is the network error "Failed to read build stream"; a line longer
// than the stream cap ends the reading with that error and the reason.
Status follow_build_stream(const ChunkReader& read_chunk, const LineHandler& handle);

// What a line handler works on for one stream.
template <class Outcome>
struct BuildStreamState {
  output::StyledStream& out;     // standard error
  std::string kind_text;         // "Worker"
  std::string hint;              // of the build-failure error
  Outcome outcome = {};          // the last result, or the error message
};

using WorkerBuildStreamState = BuildStreamState<records::WorkerBuildOutcome>;
using AppBuildStreamState = BuildStreamState<records::AppBuildOutcome>;

// A line of a worker (app) build: blank and unreadable lines are skipped, a
// log event is shown, a result replaces the earlier one, and an error line
// is shown as "[build:error] <message>" and ends with the API error
// "<kind text> build failed: <message>" with the state's hint.
Status handle_worker_build_stream_line(std::string_view line, WorkerBuildStreamState& state);
Status handle_app_build_stream_line(std::string_view line, AppBuildStreamState& state);

// One log event, one output line per non-blank line of its data, each
// trimmed and prefixed with a dim "[build:err]" (stream "stderr") or
// "[build:out]" (any other stream). Write errors are ignored.
void print_build_log_event(output::StyledStream& out, const records::BuildLogEvent& event);

}  // namespace brv::commands::shared::deploy
