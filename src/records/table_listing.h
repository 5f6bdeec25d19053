#pragma once

#include <string>

#include "records/field_table.h"

namespace brv::records {

// A readable name of a value kind: "string", "u64", "optional<list<record Worker>>", ...
std::string describe_type(const TypeDesc& type);

// One record's table: a header line, then one line per field with its JSON
// name, kind, read and write rules and aliases.
std::string describe_record(const RecordDesc& desc);

// One enum's texts in variant order.
std::string describe_enum(const EnumDesc& desc);

// Every registered record and enum table, sorted by name: the reviewable
// listing of what the program reads and writes.
std::string list_tables();

}  // namespace brv::records
