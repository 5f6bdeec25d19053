/*
 * Defines the field table of a data-source binding as strict, so undeclared members are refused,
 * and reads the whole option text as one array of bindings.
 */
#include "records/capabilities/binding.h"

#include "records/field_table.h"
#include "records/record_reader.h"

namespace brv::records {

BRV_DEFINE_STRICT_RECORD(DataSourceBinding,
    field<&Self::key>("key"),
    field<&Self::data_source_id>("data_source_id"),
    field<&Self::property_ids_by_key>("property_ids_by_key"));

json::ReadResult<std::vector<DataSourceBinding>> read_bindings(std::string_view text) {
  return read_bytes<std::vector<DataSourceBinding>>(text);
}

}  // namespace brv::records
