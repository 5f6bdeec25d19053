#pragma once

// A worker's runs: one page of them, and the log text of one run.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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

// The log text of a GetRunLogsResponse body, decoded where it stands: for a
// body that is one JSON object with one string member "logs" (other members
// are checked and skipped), the escapes of that string are decoded in place
// and its span in `body` is returned. None for any other body, which is left
// for the record reader to read or to report (the body is then unchanged).
struct TextSpan {
  std::size_t offset = 0;
  std::size_t length = 0;
};
std::optional<TextSpan> decode_run_logs_in_place(std::string& body);

}  // namespace brv::records
