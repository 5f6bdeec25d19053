#pragma once

// A table declaration: the JSON file that `ravo tables plan` and `ravo
// tables apply` read, and the table those commands send. The column, option
// and configuration records it is made of are in
// records/ravo/table_declaration.h.
//
//   auto declaration = records::read_bytes<TableDeclaration>(file_bytes);
//   if (!declaration) ... "<context>: " + declaration.error().message() ...
//
// Reading: every record accepts its object form or the array of its fields
// in order; keys it does not declare are skipped (ColumnConfig alone refuses
// them); only whitespace may follow the declaration. Absent defaulted
// members read as their defaults (an empty configuration, "read_only", no
// options, no unique constraints); null is refused for each of them.
//
// Writing (compact, in request bodies): every member of DesiredTable,
// DesiredSchema and DesiredUniqueConstraint, empty lists as []; a column
// leaves out an empty "config" and an empty "selectOptions", an option an
// absent "color".

#include <string>
#include <vector>

#include "records/ravo/table_declaration.h"
#include "records/record_fwd.h"

namespace brv::records {

// Columns, by their stable names, whose values must be unique together.
struct DesiredUniqueConstraint {
  std::vector<std::string> columns;

  bool operator==(const DesiredUniqueConstraint&) const = default;
};
BRV_DECLARE_RECORD(DesiredUniqueConstraint);

// The declared columns, in order, and the unique constraints (absent: none).
struct DesiredSchema {
  std::vector<DesiredColumn> columns;
  std::vector<DesiredUniqueConstraint> unique_constraints;

  bool operator==(const DesiredSchema&) const = default;
};
BRV_DECLARE_RECORD(DesiredSchema);

// The declared table: its stable name, its display title and its schema.
struct DesiredTable {
  std::string name;
  std::string title;
  DesiredSchema schema;

  bool operator==(const DesiredTable&) const = default;
};
BRV_DECLARE_RECORD(DesiredTable);

// The content of a declaration file. Read only; its table is what is sent.
struct TableDeclaration {
  DesiredTable table;

  bool operator==(const TableDeclaration&) const = default;
};
BRV_DECLARE_RECORD(TableDeclaration);

}  // namespace brv::records
