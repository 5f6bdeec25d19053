#pragma once

// Request bodies of the internal API calls about a worker's environment
// variables (the service calls them secrets) and attached databases.
// Written compactly with records::to_compact.

#include <optional>
#include <string>
#include <vector>

#include "records/record_fwd.h"

namespace brv::records {

struct DeleteSecretRequest {
  std::string worker_id;
  std::string key;
};
BRV_DECLARE_RECORD(DeleteSecretRequest);

// One variable to set: {"key":...,"value":...}.
struct SecretPair {
  std::string key;
  std::string value;
};
BRV_DECLARE_RECORD(SecretPair);

// The variables keep the caller's order; none gives "secrets":[].
struct UpsertSecretsRequest {
  std::string worker_id;
  std::vector<SecretPair> secrets;
};
BRV_DECLARE_RECORD(UpsertSecretsRequest);

// All three members are always written.
struct AttachDatabaseRequest {
  std::string worker_id;
  std::string database_key;
  std::string collection_id;
};
BRV_DECLARE_RECORD(AttachDatabaseRequest);

// `databaseKey` and `collectionId` are each left out when absent.
struct DetachDatabaseRequest {
  std::string worker_id;
  std::optional<std::string> database_key;
  std::optional<std::string> collection_id;
};
BRV_DECLARE_RECORD(DetachDatabaseRequest);

}  // namespace brv::records
