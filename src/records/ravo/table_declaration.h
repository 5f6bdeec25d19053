#pragma once

// The declared form of a Ravo column: what a table declaration asks a column
// to be, and what a table plan shows as the current and desired sides of a
// column or select-option change. `ColumnConfig` also sits inside the
// service's own column records (records/ravo/table_schema.h, view.h).

#include <optional>
#include <string>
#include <vector>

#include "records/ravo_enums.h"
#include "records/record_fwd.h"

namespace brv::records {

// What a column refers to: a relation column names its related collection.
// Both parts absent is the empty configuration, which columns leave out when
// written (an absent "config" reads back as it). Refuses members it does not
// declare.
struct ColumnConfig {
  std::optional<EntityType> entity_type;
  std::optional<std::string> id;

  bool empty() const { return !entity_type && !id; }
  bool operator==(const ColumnConfig&) const = default;
};
BRV_DECLARE_RECORD(ColumnConfig);

// One option of a declared select or multi-select column.
struct CreateSelectOption {
  std::string name;   // stable: row values use it
  std::string title;  // display text
  std::optional<std::string> color;  // left out when absent, never null

  bool operator==(const CreateSelectOption&) const = default;
};
BRV_DECLARE_RECORD(CreateSelectOption);

// One declared column. Only name, title and type are required; the array
// form may stop after any of them or after config or mutability.
struct DesiredColumn {
  std::string name;
  std::string title;
  ColumnType type = ColumnType::Text;
  ColumnConfig config;                                  // left out when empty
  ColumnMutability mutability = ColumnMutability::ReadOnly;
  std::vector<CreateSelectOption> select_options;       // left out when empty

  bool operator==(const DesiredColumn&) const = default;
};
BRV_DECLARE_RECORD(DesiredColumn);

}  // namespace brv::records
