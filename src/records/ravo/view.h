#pragma once

// The views of a Ravo table (listViews) and one view with its columns and
// saved query (getView). Printed three ways: pretty JSON with --json, and a
// view's query as compact JSON (plain output) or pretty JSON straight to the
// stream (table output), all through records/record_writer.h.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "records/ravo/table_declaration.h"
#include "records/ravo_enums.h"
#include "records/record_fwd.h"

namespace brv::records {

struct ViewSummary {
  std::string id;
  std::string table_id;  // the Ravo table the view belongs to
  std::string name;
  std::optional<std::string> title;
  ViewRole role = ViewRole::Default;
  std::uint64_t generation = 0;  // what view changes name as expectedViewGeneration
  std::optional<std::string> external_owner_id;
  bool query_addressable = false;
  bool sql_addressable = false;
  std::string updated_at;  // the service's text, never parsed

  bool operator==(const ViewSummary&) const = default;
};
BRV_DECLARE_RECORD(ViewSummary);

// The list answer; printed as a bare array of its views.
struct ViewListResponse {
  std::vector<ViewSummary> views;

  bool operator==(const ViewListResponse&) const = default;
};
BRV_DECLARE_RECORD(ViewListResponse);

// One saved sort. The direction is the service's text, any text at all (not
// the index SortDirection).
struct ViewSort {
  std::string column_id;
  std::string direction;

  bool operator==(const ViewSort&) const = default;
};
BRV_DECLARE_RECORD(ViewSort);

// A view's saved query. The filter is carried uninterpreted; its objects
// are written back with their keys in ascending byte order.
struct ViewQuery {
  std::optional<nlohmann::json> filter;
  std::vector<ViewSort> sorts;  // first sort first

  bool operator==(const ViewQuery&) const = default;
};
BRV_DECLARE_RECORD(ViewQuery);

// One view column. As for table columns, an absent "config" reads as the
// empty configuration and an empty one is left out; null is refused.
struct ViewSchemaColumn {
  std::string id;
  std::string name;
  std::optional<std::string> physical_name;
  ColumnType type = ColumnType::Text;
  ColumnConfig config;
  ViewColumnSource source = ViewColumnSource::Base;
  ColumnMutability mutability = ColumnMutability::ReadOnly;

  bool operator==(const ViewSchemaColumn&) const = default;
};
BRV_DECLARE_RECORD(ViewSchemaColumn);

struct ViewGetResponse {
  ViewSummary view;
  std::optional<ViewQuery> query;  // written as null when the view has none
  std::vector<ViewSchemaColumn> columns;

  bool operator==(const ViewGetResponse&) const = default;
};
BRV_DECLARE_RECORD(ViewGetResponse);

}  // namespace brv::records
