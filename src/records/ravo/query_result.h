#pragma once

// The answer of a Ravo row query (queryRows, queryViewRows): one page of rows
// with the columns it holds, or the service's refusal of the query. The
// answer carries no tag: it is read as a page first and, when that fails, as
// a refusal (deserialize_query_result).
//
//   auto result = records::deserialize_query_result(body);
//   if (!result) return CliError::json("...", result.error().to_source());
//   if (auto* page = std::get_if<records::QueryResponse>(&*result)) ...

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "json/read_error.h"
#include "records/apps/api_error.h"
#include "records/ravo_enums.h"
#include "records/record_fwd.h"

namespace brv::records {

// One column of a page; its `id` keys the column's value in each row's cells.
struct QueryColumn {
  std::string id;
  std::string name;
  std::string title;
  std::string physical_name;
  ColumnType type = ColumnType::Text;

  bool operator==(const QueryColumn&) const = default;
};
BRV_DECLARE_RECORD(QueryColumn);

// One row: its values keyed by column ID, in ascending key order (a key
// given twice keeps its last value); a null value is an empty cell. The
// cells are not checked against the page's columns.
struct QueryRow {
  std::string id;
  std::map<std::string, nlohmann::json> cells;

  bool operator==(const QueryRow&) const = default;
};
BRV_DECLARE_RECORD(QueryRow);

// One page. A table query without sorts continues by `next_cursor`; a sorted
// query, or a query of a view with joins, by `next_offset`.
struct QueryResponse {
  std::vector<QueryColumn> columns;
  std::vector<QueryRow> rows;
  std::optional<std::string> next_cursor;
  std::optional<std::uint64_t> next_offset;
  bool has_more = false;
  std::uint64_t limit = 0;  // the page's row limit as the service reports it

  bool operator==(const QueryResponse&) const = default;
};
BRV_DECLARE_RECORD(QueryResponse);

// The refusal of a query: only status "error" with code "query_invalid"
// reads as one. The diagnostics are those of the Ravo error report
// (records/apps/api_error.h).
struct QueryRejected {
  QueryRejectedStatus status = QueryRejectedStatus::Error;
  QueryRejectedCode code = QueryRejectedCode::QueryInvalid;
  std::string message;
  std::vector<QueryDiagnostic> diagnostics;  // required; may be empty
  std::optional<std::string> request_id;

  bool operator==(const QueryRejected&) const = default;
};
BRV_DECLARE_RECORD(QueryRejected);

using QueryResult = std::variant<QueryResponse, QueryRejected>;

// The whole answer body of a row query. A body that is not JSON fails with
// the syntax error and its position; one that reads as neither record with
// "data did not match any variant of untagged enum QueryResult" (no
// position); text after the value with "trailing characters".
json::ReadResult<QueryResult> deserialize_query_result(std::string_view body);

// What the single-row form of the rows command prints: the page's columns
// and the one row found. Only written.
struct RowGetOutput {
  std::vector<QueryColumn> columns;
  QueryRow row;

  bool operator==(const RowGetOutput&) const = default;
};
BRV_DECLARE_RECORD(RowGetOutput);

}  // namespace brv::records
