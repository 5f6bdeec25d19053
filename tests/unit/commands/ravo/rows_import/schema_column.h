#pragma once

// A schema column for the import tests: its name as its title, an id made
// from the name, and the given type.

#include <string>
#include <utility>

#include "records/ravo/table_schema.h"

namespace brv::commands::ravo::rows_import {

inline records::SchemaColumn test_schema_column(std::string name, records::ColumnType type) {
  records::SchemaColumn c;
  c.id = "c_" + name;
  c.name = std::move(name);
  c.title = c.name;
  c.type = type;
  return c;
}

}  // namespace brv::commands::ravo::rows_import
