/*
 * Gives the JSON keys of declared columns; DesiredColumn nests ColumnConfig and
 * CreateSelectOption.
 */
#include "records/ravo/table_declaration.h"

#include "records/field_table.h"

namespace brv::records {

// Being strict, a config holding any key not listed here fails to read. Note that "entity_type"
// keeps snake case, unlike the other keys.
BRV_DEFINE_STRICT_RECORD(ColumnConfig,
    field<&Self::entity_type>("entity_type", Write::OmitWhenAbsent),
    field<&Self::id>("id", Write::OmitWhenAbsent));

BRV_DEFINE_RECORD(CreateSelectOption,
    field<&Self::name>("name"),
    field<&Self::title>("title"),
    field<&Self::color>("color", Write::OmitWhenAbsent));

// The entry order here is also the order of the array form.
BRV_DEFINE_RECORD(DesiredColumn,
    field<&Self::name>("name"),
    field<&Self::title>("title"),
    field<&Self::type>("type"),
    field<&Self::config>("config", Read::Default, Write::OmitWhenEmpty),
    field<&Self::mutability>("mutability", Read::Default),
    field<&Self::select_options>("selectOptions", Read::Default, Write::OmitWhenEmpty));

}  // namespace brv::records
