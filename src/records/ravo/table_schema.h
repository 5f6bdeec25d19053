#pragma once

// A Ravo table as the service holds it (the answer of getTableSchema), and
// the column that addColumn, updateColumnTitle and removeColumn answer with.
// Tables and columns carry a stable `name`, a display `title` and the
// `physical_name` used in storage; the `id` is what operations take.

#include <string>
#include <type_traits>
#include <vector>

#include "records/ravo/table_declaration.h"
#include "records/ravo_enums.h"
#include "records/record_fwd.h"

namespace brv::records {

struct SchemaTable {
  std::string id;
  std::string name;
  std::string title;
  std::string physical_name;
  SchemaObjectStatus status = SchemaObjectStatus::Active;

  bool operator==(const SchemaTable&) const = default;
};
BRV_DECLARE_RECORD(SchemaTable);

// One option of a select or multi-select column; every member is required.
struct SelectOption {
  std::string id;
  std::string name;   // what row values and select filters use
  std::string title;
  std::string color;

  bool operator==(const SelectOption&) const = default;
};
BRV_DECLARE_RECORD(SelectOption);

// One column. An absent "config" reads as the empty configuration and an
// empty one is left out when written; null is refused. "selectOptions" is
// required and always written, an empty list for columns without options.
struct SchemaColumn {
  std::string id;
  std::string name;
  std::string title;
  std::string physical_name;
  ColumnType type = ColumnType::Text;
  ColumnConfig config;
  ColumnMutability mutability = ColumnMutability::ReadOnly;
  SchemaObjectStatus status = SchemaObjectStatus::Active;
  std::vector<SelectOption> select_options;

  bool operator==(const SchemaColumn&) const = default;
};
BRV_DECLARE_RECORD(SchemaColumn);

// The column a column operation answers with: the same members and rules
// as SchemaColumn under a name of its own (read errors name
// "struct MutationColumn"); usable wherever a SchemaColumn is.
struct MutationColumn : SchemaColumn {};
BRV_DECLARE_RECORD(MutationColumn);
// The table of MutationColumn reaches the members through SchemaColumn.
static_assert(std::is_standard_layout_v<MutationColumn>);

struct UniqueConstraint {
  std::string id;
  std::vector<std::string> column_ids;
  SchemaObjectStatus status = SchemaObjectStatus::Active;

  bool operator==(const UniqueConstraint&) const = default;
};
BRV_DECLARE_RECORD(UniqueConstraint);

struct TableSchemaResponse {
  SchemaTable table;
  std::vector<SchemaColumn> columns;
  std::vector<UniqueConstraint> unique_constraints;

  bool operator==(const TableSchemaResponse&) const = default;
};
BRV_DECLARE_RECORD(TableSchemaResponse);

}  // namespace brv::records
