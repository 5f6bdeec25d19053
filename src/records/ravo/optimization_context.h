#pragma once

// The answer of getTableOptimizationContext: a table's columns with the
// index types that can serve them, its existing indexes, its views and how
// those views use each column. The operators, directions and usage keys are
// the service's words, held and printed as received.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "records/ravo/table_index.h"
#include "records/ravo/view.h"
#include "records/ravo_enums.h"
#include "records/record_fwd.h"

namespace brv::records {

struct OptimizationTable {
  std::string id;
  std::string name;
  std::string title;

  bool operator==(const OptimizationTable&) const = default;
};
BRV_DECLARE_RECORD(OptimizationTable);

struct OptimizationColumn {
  std::string id;
  std::string name;
  std::string title;
  std::string physical_name;
  ColumnType type = ColumnType::Text;
  std::vector<IndexType> compatible_index_types;  // in the service's order

  bool operator==(const OptimizationColumn&) const = default;
};
BRV_DECLARE_RECORD(OptimizationColumn);

struct OptimizationViewColumn {
  std::string id;
  std::string name;
  std::string title;
  ColumnType type = ColumnType::Text;
  ViewColumnSource source = ViewColumnSource::Base;
  bool indexable = false;

  bool operator==(const OptimizationViewColumn&) const = default;
};
BRV_DECLARE_RECORD(OptimizationViewColumn);

struct OptimizationFilter {
  std::string column_id;
  std::string op;  // "operator"

  bool operator==(const OptimizationFilter&) const = default;
};
BRV_DECLARE_RECORD(OptimizationFilter);

// A view's sort: the same members and JSON form as ViewSort under a name of
// its own (read errors name "struct OptimizationSort").
struct OptimizationSort : ViewSort {};
BRV_DECLARE_RECORD(OptimizationSort);
// The table of OptimizationSort reaches the members through ViewSort.
static_assert(std::is_standard_layout_v<OptimizationSort>);

struct OptimizationView {
  std::string id;
  std::string name;
  std::optional<std::string> title;
  ColumnMetadataAvailability column_metadata_availability = ColumnMetadataAvailability::Available;
  std::vector<OptimizationViewColumn> columns;
  std::optional<std::string> filter_operator;  // how the filters combine
  std::vector<OptimizationFilter> filters;
  std::vector<OptimizationSort> sorts;
  std::uint64_t unresolved_filter_count = 0;
  std::uint64_t unresolved_sort_count = 0;

  bool operator==(const OptimizationView&) const = default;
};
BRV_DECLARE_RECORD(OptimizationView);

// How the views use one column: counts under keys the service chooses, in
// ascending byte order of the keys (a key given twice keeps its later count).
struct OptimizationColumnUsage {
  std::string column_id;
  std::map<std::string, std::uint64_t> filters;
  std::map<std::string, std::uint64_t> sorts;
  std::vector<std::string> view_ids;

  bool operator==(const OptimizationColumnUsage&) const = default;
};
BRV_DECLARE_RECORD(OptimizationColumnUsage);

struct TableOptimizationContextResponse {
  OptimizationTable table;
  std::vector<OptimizationColumn> columns;
  std::vector<TableIndex> indexes;
  std::vector<OptimizationView> views;
  std::vector<OptimizationColumnUsage> column_usage;

  bool operator==(const TableOptimizationContextResponse&) const = default;
};
BRV_DECLARE_RECORD(TableOptimizationContextResponse);

}  // namespace brv::records
