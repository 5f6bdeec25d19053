#include "records/capabilities/database.h"

#include "records/field_table.h"

namespace brv::records {

// The two IDs may be left off the end of the array form.
BRV_DEFINE_RECORD(DatabaseDeclaration,
    field<&Self::key>("key"),
    field<&Self::type>("type"),
    field<&Self::primary_key_property>("primaryKeyProperty", Read::Default, Write::OmitWhenAbsent),
    field<&Self::collection_id>("collectionId", Read::Default));

BRV_DEFINE_RECORD(ListDatabasesResponse, field<&Self::databases>("databases"));

BRV_DEFINE_RECORD(AttachDatabaseResponse, field<&Self::collection_id>("collectionId"));

BRV_DEFINE_RECORD(DetachDatabaseResponse,
    field<&Self::database_key>("databaseKey"),
    field<&Self::collection_id>("collectionId"),
    field<&Self::released>("released"));

}  // namespace brv::records
