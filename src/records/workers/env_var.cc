/*
 * Binds the environment variable records to their JSON names; only a pulled entry's value is
 * marked, as a nested secret found under "env".
 */
#include "records/workers/env_var.h"

#include "records/field_table.h"

namespace brv::records {

BRV_DEFINE_RECORD(Secret,
    field<&Self::key>("key"),
    field<&Self::created_at>("createdAt"));

BRV_DEFINE_RECORD(ListSecretsResponse, field<&Self::secrets>("secrets"));

BRV_DEFINE_RECORD(PullEnvEntry,
    field<&Self::key>("key"),
    field<&Self::value>("value", nested_secret()));

BRV_DEFINE_RECORD(PullEnvResponse, field<&Self::env>("env"));

}  // namespace brv::records
