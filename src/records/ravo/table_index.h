#pragma once

// The indexes of a Ravo table and the optimisation of one column by indexes
// (the answer of getColumnOptimization, optimizeColumn and
// unoptimizeColumn). The words of "accessMethod", "status", "summaryStatus"
// and of an optimisation index's "target" are the service's: held and
// printed as received. Absent optional members are left out when written,
// never written as null.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/ravo_enums.h"
#include "records/record_fwd.h"

namespace brv::records {

// One key column of an index.
struct TableIndexColumn {
  std::string id;
  std::string name;
  std::string title;
  ColumnType type = ColumnType::Text;
  IndexColumnTarget target = IndexColumnTarget::Value;
  std::optional<SortDirection> sort_direction;
  std::optional<NullsPosition> nulls_position;

  bool operator==(const TableIndexColumn&) const = default;
};
BRV_DECLARE_RECORD(TableIndexColumn);

// One index that exists on a table.
struct TableIndex {
  std::string id;
  std::string table_id;
  std::vector<TableIndexColumn> columns;  // in key order
  std::string name;
  IndexType index_type = IndexType::Btree;
  std::string access_method;
  std::string status;
  std::string summary_status;  // the status that listings show
  std::uint64_t generation = 0;
  IndexPhysicalState physical_state = IndexPhysicalState::Missing;
  std::optional<std::string> error_code;
  std::string created_at;  // the service's text, never parsed
  std::string updated_at;

  bool operator==(const TableIndex&) const = default;
};
BRV_DECLARE_RECORD(TableIndex);

// One index a column optimisation needs, with how far it is.
struct ColumnOptimizationIndex {
  std::optional<std::string> id;
  std::string name;
  std::string access_method;  // e.g. "gin"
  std::string target;         // e.g. "option_sort_key"; text, not IndexColumnTarget
  std::string status;

  bool operator==(const ColumnOptimizationIndex&) const = default;
};
BRV_DECLARE_RECORD(ColumnOptimizationIndex);

// `ready` alone says that the optimisation is done.
struct ColumnOptimization {
  std::string table_id;
  std::string column_id;
  bool ready = false;
  std::vector<ColumnOptimizationIndex> indexes;

  bool operator==(const ColumnOptimization&) const = default;
};
BRV_DECLARE_RECORD(ColumnOptimization);

}  // namespace brv::records
