#pragma once

// What the lines of one streamed answer came to. Log lines leave no trace
// here (the caller shows them as they come); result and error lines are
// kept. A stream that ends with neither a result line nor an error line was
// cut short: that is a failure, never a success.
//
//   WorkerBuildOutcome outcome;
//   for each non-blank line:
//     auto line = parse_worker_build_stream_line(text);
//     if (!line) continue;                         // unreadable lines are dropped
//     show log lines ...;
//     if (!take_line(outcome, *line)) break;       // a build ends at its error line
//   switch (outcome.end()) { ... }

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "records/workers/stream_line.h"

namespace brv::records {

enum class StreamEnd {
  Result,  // a result line came, and no error line
  Error,   // an error line came
  Cut,     // neither came: the stream ended early
};

template <class Payload>
struct StreamOutcome {
  std::optional<Payload> result;     // the last result line's payload
  std::optional<std::string> error;  // the first error line's message

  StreamEnd end() const {
    if (error) return StreamEnd::Error;
    if (result) return StreamEnd::Result;
    return StreamEnd::Cut;
  }
  // True only for a stream that brought a result and no error. What the
  // result itself says (a worker build's `ok`) is the caller's to judge.
  bool succeeded() const { return end() == StreamEnd::Result; }
};

using WorkerBuildOutcome = StreamOutcome<BuildResult>;
using AppBuildOutcome = StreamOutcome<AppBuildResult>;
using ExecOutcome = StreamOutcome<nlohmann::json>;

// Takes one line of a build stream, a later result replacing an earlier
// one. Returns false at an error line: a build stream is not read further.
bool take_line(WorkerBuildOutcome& outcome, const WorkerBuildStreamLine& line);
bool take_line(AppBuildOutcome& outcome, const AppBuildStreamLine& line);
// Takes one line of the exec stream, which is read to its end: an error
// line marks the run failed even when a result line follows. Always true.
bool take_line(ExecOutcome& outcome, const ExecStreamLine& line);

}  // namespace brv::records
