#pragma once

#include <vector>

#include "records/field_table.h"

namespace brv::records {

// Every record and enum table linked into the program, sorted by name.
std::vector<const RecordDesc*> registered_records();
std::vector<const EnumDesc*> registered_enums();

}  // namespace brv::records
