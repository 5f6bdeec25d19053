#pragma once

// A worker's runs: one page of them, and the log text of one run.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "json/push_checker.h"
#include "records/record_fwd.h"

namespace brv::records {

// One run of a page; only ever read as an element of ListRunsResponse::runs.
struct Run {
  std::string worker_id;
  std::string space_id;
  std::string run_id;
  std::string name;
  std::optional<std::string> actor_name;
  std::optional<std::int64_t> exit_code;
  std::string started_at;  // as the service writes it
  std::optional<std::string> ended_at;  // as the service writes it
  std::optional<nlohmann::json> result;  // null reads as absent; any other value is held as read

  bool operator==(const Run&) const = default;
};
BRV_DECLARE_RECORD(Run);

struct ListRunsResponse {
  std::vector<Run> runs;
  std::optional<std::string> next_cursor;  // absent on the last page

  bool operator==(const ListRunsResponse&) const = default;
};
BRV_DECLARE_RECORD(ListRunsResponse);

struct GetRunLogsResponse {
  std::string logs;

  bool operator==(const GetRunLogsResponse&) const = default;
};
BRV_DECLARE_RECORD(GetRunLogsResponse);

// Where the log text of a GetRunLogsResponse body stands: for a body that is
// one JSON object with one string member "logs" (other members are checked
// and skipped), the span of that string's raw text (between its quotes,
// escapes not yet decoded: json/string_unescape.h) once the whole body has
// been checked. None for any other body, which is left for the record
// reader to read or to report.
struct TextSpan {
  std::size_t offset = 0;
  std::size_t length = 0;
};

// Finds it in a body handed over piece by piece as it arrives, holding none
// of it.
class RunLogsFinder {
public:
  RunLogsFinder() : checker_("logs") {}
  void feed(std::string_view piece) { (void)checker_.feed(piece); }
  std::optional<TextSpan> finish();

private:
  json::PushChecker checker_;
};

// The same for a whole body.
std::optional<TextSpan> find_run_logs(std::string_view body);

}  // namespace brv::records
