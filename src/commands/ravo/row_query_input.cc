/*
 * Turns the query options of `rows query` into the first RowQueryRequest and checks the pagination
 * rules before any request is sent. The query JSON comes from one source: inline --query,
 * --query-file, or a filter file and a sort file merged into one object. read_query_json_file
 * reads every one of these files. build_row_query_request also records whether the query sorts,
 * and that later decides between cursor and offset continuation.
 */
#include "commands/ravo/row_query_input.h"

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "api/ravo_report.h"
#include "ids/id_text.h"
#include "json/read_value.h"
#include "platform/file_read.h"
#include "text/utf8.h"

namespace brv::commands::ravo {

Result<nlohmann::json> read_query_json_file(const std::filesystem::path& path, std::string_view option,
                                            bool object_required) {
  // Built up front so the read failure and the UTF-8 failure carry the same text, for example
  // "Failed to read --sort-file sorts.json".
  const std::string read_failed = "Failed to read " + std::string(option) + " " + path.string();
  platform::FileRead file = platform::read_file(path, kMaxQueryFileBytes);
  if (!file.ok()) return CliError::io(read_failed, file.failure());
  // Only valid UTF-8 reaches the JSON parser. Any other bytes are reported as a read failure, not
  // as a parse failure.
  if (!text::is_valid_utf8(file.content)) {
    return CliError::io(read_failed, error::ErrorSource::make("stream did not contain valid UTF-8"));
  }
  auto value = json::parse_value(file.content, json::Input::Text);
  if (!value) return CliError::json("Failed to parse " + std::string(option) + " JSON", value.error().to_source());
  // Filter and sort files pass false here. A filter may be any JSON value, and the caller checks
  // the sort array itself.
  if (object_required && !value.value().is_object()) {
    return error::api_error(std::string(option) + " must contain a JSON object.");
  }
  return std::move(value).value();
}

namespace {

// An empty optional means no query is sent. --query is checked before the files, and the option
// conflicts in rows_args keep the sources exclusive.
Result<std::optional<nlohmann::json>> query_object(const QueryArgs& args) {
  if (args.query) {
    auto value = json::parse_value(*args.query, json::Input::Text);
    if (!value) return CliError::json("Failed to parse --query JSON", value.error().to_source());
    if (!value.value().is_object()) return error::api_error("--query must be a JSON object.");
    return std::optional<nlohmann::json>(std::move(value).value());
  }
  if (args.query_file) {
    BRV_TRY(nlohmann::json query, read_query_json_file(*args.query_file, "--query-file", true));
    return std::optional<nlohmann::json>(std::move(query));
  }
  // With neither split file given, the request carries no query object.
  if (!args.filter_file && !args.sort_file) return std::optional<nlohmann::json>();
  nlohmann::json query = nlohmann::json::object();
  if (args.filter_file) {
    BRV_TRY(nlohmann::json filter, read_query_json_file(*args.filter_file, "--filter-file", false));
    query["filter"] = std::move(filter);
  }
  if (args.sort_file) {
    BRV_TRY(nlohmann::json sorts, read_query_json_file(*args.sort_file, "--sort-file", false));
    // A sort file must hold an array, while a filter file goes in unchecked under "filter".
    if (!sorts.is_array()) return error::api_error("--sort-file must contain a JSON array.");
    query["sorts"] = std::move(sorts);
  }
  return std::optional<nlohmann::json>(std::move(query));
}

}  // namespace

Result<RowQueryStart> build_row_query_request(const QueryArgs& args, std::uint64_t wanted) {
  BRV_TRY(std::optional<nlohmann::json> query, query_object(args));
  RowQueryStart start;
  // This checks "sorts" from any source, including --query and --query-file, which only had to be
  // objects. An empty array counts as unsorted, so a cursor is still allowed with it.
  if (query && query->contains("sorts")) {
    const nlohmann::json& sorts = (*query)["sorts"];
    if (!sorts.is_array()) return error::api_error("--query sorts must be a JSON array.");
    start.sorted = !sorts.empty();
  }
  // A cursor that is empty after trimming white space is refused. A cursor is also refused when
  // the query has sorts.
  if (args.cursor) {
    if (ids::trim_white_space(*args.cursor).empty()) return error::api_error("Query cursor cannot be empty.");
    if (start.sorted) return error::api_error("Cursor pagination cannot be used with explicit sorts.");
  }
  // An offset needs explicit sorts unless a view is queried. For example, --offset 200 on a table
  // query without sorts fails here.
  if (args.offset && !start.sorted && !args.view_id) return error::api_error("Offset pagination requires a sort.");
  start.request.query = std::move(query);
  start.request.columns = args.columns;
  // This sets only the first page's limit: wanted 250 gives 100. query_all_pages sets the limit of
  // each later page.
  start.request.limit = std::min(wanted, kRowsPerRequest);
  start.request.cursor = args.cursor;
  start.request.offset = args.offset;
  return start;
}

// Formats the service's message, diagnostics and request ID under the fixed code "query_invalid",
// with a hint about where valid IDs come from.
CliError query_rejected_error(const records::QueryRejected& rejected) {
  return error::api_error_with_hint(
      brv::api::format_query_diagnostics(rejected.message, "query_invalid", rejected.diagnostics, rejected.request_id),
      "Use table and column IDs returned by `brv ravo tables get`.");
}

}  // namespace brv::commands::ravo
