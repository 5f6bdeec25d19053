/*
 * Declares the field tables through which the state records are read and written, and turns a
 * state into its file text. SavedState and RawState share the pointer map and the meta. RawState
 * also reads the two legacy mappings but never writes them, so they live only in memory until
 * loading folds them into pointers.
 */
#include "commands/brivel_as_code/saved_state.h"

#include "records/field_table.h"
#include "records/record_writer.h"

namespace brv::commands::brivel_as_code {


// A meta without createdRecordCounts still reads, and lastScript is left out of the written text
// when it is absent.
BRV_DEFINE_RECORD(StateMeta,
    field<&Self::workspace_id>("workspaceId"),
    field<&Self::last_applied_at_ms>("lastAppliedAtMs"),
    field<&Self::last_script>("lastScript", Write::OmitWhenAbsent),
    field<&Self::created_record_counts>("createdRecordCounts", Read::Default));

BRV_DEFINE_RECORD(SavedState,
    field<&Self::resource_id_to_resource_pointers>("resourceIdToResourcePointers", Read::Default),
    field<&Self::meta>("meta", Write::OmitWhenAbsent));

BRV_DEFINE_RECORD(RawState,
    field<&Self::resource_id_to_resource_pointers>("resourceIdToResourcePointers", Read::Default),
    field<&Self::resource_id_to_pointer_mappings>("resourceIdToPointerMappings", Read::Default, Write::Skip),
    field<&Self::resource_id_to_property_id_mappings>("resourceIdToPropertyIdMappings", Read::Default,
                                                      Write::Skip),
    field<&Self::meta>("meta", Write::OmitWhenAbsent));

Result<std::string> serialize_state_file(const SavedState& state) { return records::to_pretty(state); }

}  // namespace brv::commands::brivel_as_code
