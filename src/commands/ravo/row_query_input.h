#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "commands/ravo/rows_args.h"
#include "error/result.h"
#include "records/ravo/query_result.h"
#include "records/ravo/requests.h"

// The request of `ravo rows query` built from its options, and the error
// that reports a query the service refused.
namespace brv::commands::ravo {

// The most rows one request asks for.
inline constexpr std::uint64_t kRowsPerRequest = 100;
// The largest query file read.
inline constexpr std::size_t kMaxQueryFileBytes = 16 * 1024 * 1024;

struct RowQueryStart {
  records::RowQueryRequest request;
  bool sorted = false;  // the query holds a non-empty "sorts" array
};

// Reads a query, filter or sort file as one JSON value. A byte-order mark
// or a second value is a parse error; "-" is a file of that name.
//   "Failed to read <option> <path>"  (I/O, not a regular file of at most
//                                      16 MiB, or not UTF-8)
//   "Failed to parse <option> JSON"   (JSON error)
//   "<option> must contain a JSON object." when `object_required` (API error)
Result<nlohmann::json> read_query_json_file(const std::filesystem::path& path, std::string_view option,
                                            bool object_required);

// The first request for `wanted` rows in all (its limit at most 100) and
// whether the query sorts explicitly, or the first failing check.
Result<RowQueryStart> build_row_query_request(const QueryArgs& args, std::uint64_t wanted);

// The API error of a refused query: the diagnostics report and the hint
// "Use table and column IDs returned by `brv ravo tables get`.".
CliError query_rejected_error(const records::QueryRejected& rejected);

}  // namespace brv::commands::ravo
