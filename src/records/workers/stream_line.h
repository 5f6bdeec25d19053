#pragma once

// The lines of the streamed build and exec answers. Each line is one JSON
// object tagged by its member "_tag": "log" (a chunk of the running
// process's output), "result" (the outcome) or "error" (a failure message).
// The worker build and the app build share one line format and differ only
// in the record of their result; the exec stream's result is any JSON value.
//
//   auto line = records::parse_worker_build_stream_line(text);
//   if (line) std::visit(overloaded{...}, *line);
//
// A line is read as a whole text: the tag may stand anywhere in the object
// (or first in the array form), the variant's one member is required, other
// members are ignored (but still read: the 127-level nesting limit covers
// the whole line), and only whitespace may follow the value.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "json/read_error.h"
#include "records/record_fwd.h"

namespace brv::records {

// Output of the running process. `stream` is "stderr" for error output; any
// other value counts as standard output. `data` may hold several lines.
struct BuildLogEvent {
  std::string stream;
  std::string data;

  bool operator==(const BuildLogEvent&) const = default;
};
BRV_DECLARE_RECORD(BuildLogEvent);

struct ExecLogEvent {
  std::string stream;
  std::string data;

  bool operator==(const ExecLogEvent&) const = default;
};
BRV_DECLARE_RECORD(ExecLogEvent);

// The result of a worker build.
struct BuildResult {
  bool ok = false;
  std::optional<std::string> run_id;

  bool operator==(const BuildResult&) const = default;
};
BRV_DECLARE_RECORD(BuildResult);

// The result of an app build.
struct AppBuildResult {
  std::uint64_t version = 0;
  std::uint64_t current_build_version = 0;

  bool operator==(const AppBuildResult&) const = default;
};
BRV_DECLARE_RECORD(AppBuildResult);

// ---- Build stream lines (named "BuildStreamLine" in messages) -------------------

struct BuildStreamLog {
  BuildLogEvent event;

  bool operator==(const BuildStreamLog&) const = default;
};
BRV_DECLARE_RECORD(BuildStreamLog);

struct BuildStreamError {
  std::string error;

  bool operator==(const BuildStreamError&) const = default;
};
BRV_DECLARE_RECORD(BuildStreamError);

struct WorkerBuildStreamResult {
  BuildResult result;

  bool operator==(const WorkerBuildStreamResult&) const = default;
};
BRV_DECLARE_RECORD(WorkerBuildStreamResult);

struct AppBuildStreamResult {
  AppBuildResult result;

  bool operator==(const AppBuildStreamResult&) const = default;
};
BRV_DECLARE_RECORD(AppBuildStreamResult);

using WorkerBuildStreamLine = std::variant<BuildStreamLog, WorkerBuildStreamResult, BuildStreamError>;
BRV_DECLARE_TAGGED(WorkerBuildStreamLine);

using AppBuildStreamLine = std::variant<BuildStreamLog, AppBuildStreamResult, BuildStreamError>;
BRV_DECLARE_TAGGED(AppBuildStreamLine);

// ---- Exec stream lines ----------------------------------------------------------------

struct ExecStreamLog {
  ExecLogEvent event;

  bool operator==(const ExecStreamLog&) const = default;
};
BRV_DECLARE_RECORD(ExecStreamLog);

// The member must be present; its value may be null (held as JSON null).
struct ExecStreamResult {
  nlohmann::json result;

  bool operator==(const ExecStreamResult&) const = default;
};
BRV_DECLARE_RECORD(ExecStreamResult);

struct ExecStreamError {
  std::string error;

  bool operator==(const ExecStreamError&) const = default;
};
BRV_DECLARE_RECORD(ExecStreamError);

using ExecStreamLine = std::variant<ExecStreamLog, ExecStreamResult, ExecStreamError>;
BRV_DECLARE_TAGGED(ExecStreamLine);

// ---- Reading one line -----------------------------------------------------------------

// A line of a worker build stream, as the bytes received (UTF-8 is checked).
json::ReadResult<WorkerBuildStreamLine> parse_worker_build_stream_line(std::string_view line);
// A line of an app build stream, as the bytes received.
json::ReadResult<AppBuildStreamLine> parse_app_build_stream_line(std::string_view line);
// A line of the exec stream, as text.
json::ReadResult<ExecStreamLine> parse_exec_stream_line(std::string_view line);

// The exec stream's common line in its compact form,
// {"_tag":"log","event":{"stream":S,"data":D}} with only JSON white space
// after it and no escape in S, read from the bytes received: sets `stream`
// to S as it stands in `line` and `data` to D decoded (the bytes are
// checked as UTF-8). False for any other line, which the caller reads whole
// and which then reads to the same record.
bool read_compact_exec_log(std::string_view line, std::string_view& stream, std::string& data);

}  // namespace brv::records
