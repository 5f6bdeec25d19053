/*
 * Binds each resource request record to the camelCase JSON names it is written with. Members are
 * written in the order listed here.
 */
#include "records/requests/resource_requests.h"

#include "records/field_table.h"

namespace brv::records {

BRV_DEFINE_RECORD(DeleteSecretRequest,
    field<&Self::worker_id>("workerId"),
    field<&Self::key>("key"));

// The value is marked nested_secret, so a trace redacts it only where the pair sits under
// "secrets", as UpsertSecretsRequest writes it.
BRV_DEFINE_RECORD(SecretPair,
    field<&Self::key>("key"),
    field<&Self::value>("value", nested_secret()));

BRV_DEFINE_RECORD(UpsertSecretsRequest,
    field<&Self::worker_id>("workerId"),
    field<&Self::secrets>("secrets"));

BRV_DEFINE_RECORD(AttachDatabaseRequest,
    field<&Self::worker_id>("workerId"),
    field<&Self::database_key>("databaseKey"),
    field<&Self::collection_id>("collectionId"));

BRV_DEFINE_RECORD(DetachDatabaseRequest,
    field<&Self::worker_id>("workerId"),
    field<&Self::database_key>("databaseKey", Write::OmitWhenAbsent),
    field<&Self::collection_id>("collectionId", Write::OmitWhenAbsent));

}  // namespace brv::records
