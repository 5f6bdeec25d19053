#pragma once

// What `runs logs --follow` prints on each poll. Every answer holds the
// whole log of one attempt so far; the follower prints only the bytes it has
// not printed yet, starts over when the log got shorter or its saved
// position falls inside a character, and announces each new attempt with a
// header line (when headers are shown), on a fresh line.

#include <cstddef>
#include <optional>
#include <string>

#include "records/apps/workflow_run.h"

namespace brv::commands::apps::workflows::runs {

struct LogFollowState {
  std::optional<std::string> attempt;  // the attempt whose log was printed last
  std::size_t printed = 0;             // bytes of that log printed so far
  bool mid_line = false;               // the last text printed did not end a line
};

// "== Attempt <number> (<attempt run ID>) ==" and a line feed.
std::string attempt_header(const records::GetWorkflowRunLogsResponse& logs);

// The text to print for this answer (possibly empty); updates `state`.
std::string next_log_chunk(LogFollowState& state, const records::GetWorkflowRunLogsResponse& logs, bool headers);

}  // namespace brv::commands::apps::workflows::runs
