#pragma once

// The pages of the Ravo table list. A `TableSummary` is also what the
// completion cache of table IDs holds: the tables of a listing written as a
// compact array (records::to_compact of the vector) and read back with
// records::read_bytes<std::vector<TableSummary>>. The workspace status
// answer is records/apps/sign_in.h's WorkspaceStatusResponse.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/ravo_enums.h"
#include "records/record_fwd.h"

namespace brv::records {

// One table. Written with all eight members; absent values as null.
struct TableSummary {
  std::string id;  // the `tableId` of the other Ravo operations
  std::string name;
  std::string title;
  std::string physical_name;
  std::optional<std::string> description;
  SchemaObjectStatus status = SchemaObjectStatus::Active;
  std::optional<std::uint64_t> row_count_estimate;
  std::string updated_at;  // the service's text, never parsed

  bool operator==(const TableSummary&) const = default;
};
BRV_DECLARE_RECORD(TableSummary);

// One page. `next_cursor` is opaque; a page with `has_more` false ends the
// listing whatever its cursor holds.
struct TableListResponse {
  std::vector<TableSummary> tables;
  std::optional<std::string> next_cursor;
  bool has_more = false;

  bool operator==(const TableListResponse&) const = default;
};
BRV_DECLARE_RECORD(TableListResponse);

}  // namespace brv::records
