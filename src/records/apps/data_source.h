#pragma once

// Records read out of public-API tool answers that were first parsed into a
// JSON value: "create_database_from_ravo_table" gives a CreatedDatabase,
// "get_data_source_subsets" a DataSourceSubsets with one ViewSubset per view.
// Keys are snake_case. Each reads from an object (by key) or an array (by
// position, in field order; extra elements fail with "fewer elements in
// array"). Written (--json) in field order, absent optionals as null.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "json/read_error.h"
#include "records/record_fwd.h"

namespace brv::records {

struct CreatedDatabase {
  bool created = false;  // false: the table had a database already, shown here
  std::string database_id;
  std::string data_source_id;
  std::string view_id;  // the database's first view
  std::string model_view_id;
  std::string table_id;
};
BRV_DECLARE_RECORD(CreatedDatabase);

// One view's subset of the table's rows and its sync state.
struct ViewSubset {
  std::string view_id;
  std::string name;
  std::uint64_t limit = 0;
  std::optional<nlohmann::json> filter;  // copied whole
  std::string state;                     // free text ("incomplete", "fits", "spills", "unsupported", ...)
  std::optional<std::uint64_t> included_rows;
  std::optional<bool> has_more_rows;
  std::optional<std::uint64_t> matching_rows_estimate;
  std::optional<std::int64_t> spilling_since;
  std::optional<std::int64_t> subset_edited_at;
  std::vector<std::string> problems;
};
BRV_DECLARE_RECORD(ViewSubset);

struct DataSourceSubsets {
  std::string data_source_id;
  std::string table_id;
  std::string model_view_id;
  std::optional<std::int64_t> last_full_sync_started_at;  // milliseconds since the Unix epoch
  std::vector<ViewSubset> views;
};
BRV_DECLARE_RECORD(DataSourceSubsets);

json::ReadResult<CreatedDatabase> created_database_from_value(const nlohmann::json& value);
json::ReadResult<DataSourceSubsets> data_source_subsets_from_value(const nlohmann::json& value);
json::ReadResult<ViewSubset> view_subset_from_value(const nlohmann::json& value);

}  // namespace brv::records
