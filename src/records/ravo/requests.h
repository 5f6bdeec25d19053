#pragma once

// The request objects nested in Ravo operations (records/ravo/operations.h):
// what a row query asks for, one row change, and the source of a view join.
// Written only, compactly, inside a RavoCliRequest; none is ever written
// with null.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "records/record_fwd.h"

namespace brv::records {

// What a row query asks for. Each member is left out when absent (the
// columns when the list is empty), so a query without any part is {}.
struct RowQueryRequest {
  std::optional<nlohmann::json> query;  // built by the rows command, sent unchanged
  std::vector<std::string> columns;     // the columns to return
  std::optional<std::uint64_t> limit;
  std::optional<std::string> cursor;    // the previous page's continuation cursor
  std::optional<std::uint64_t> offset;

  bool operator==(const RowQueryRequest&) const = default;
};
BRV_DECLARE_RECORD(RowQueryRequest);

// One row change. `key` and `values` are written with their keys in
// ascending byte order, whatever order they were filled in.
struct RowOperation {
  std::string type;  // the rows import sends "upsert"
  std::map<std::string, nlohmann::json> key;     // the cells that identify the row
  std::map<std::string, nlohmann::json> values;  // the cells to write

  bool operator==(const RowOperation&) const = default;
};
BRV_DECLARE_RECORD(RowOperation);

// Where a view join takes its rows from: a Ravo table ("type":"ravo") or a
// collection ("type":"collection"). An empty selection is written as [].
struct JoinSourceSpecRavo {
  std::string table_id;
  std::string right_column_id;                  // matched against the view's left column
  std::vector<std::string> selected_column_ids;  // brought into the view

  bool operator==(const JoinSourceSpecRavo&) const = default;
};
BRV_DECLARE_RECORD(JoinSourceSpecRavo);

struct JoinSourceSpecCollection {
  std::string collection_id;
  std::string right_property_id;
  std::vector<std::string> selected_property_ids;

  bool operator==(const JoinSourceSpecCollection&) const = default;
};
BRV_DECLARE_RECORD(JoinSourceSpecCollection);

using JoinSourceSpec = std::variant<JoinSourceSpecRavo, JoinSourceSpecCollection>;
BRV_DECLARE_TAGGED(JoinSourceSpec);

}  // namespace brv::records
