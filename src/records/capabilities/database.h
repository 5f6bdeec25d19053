#pragma once

// A worker's database declarations and the answers to attaching and
// detaching a database. Read with records/record_reader.h.

#include <optional>
#include <string>
#include <vector>

#include "records/record_fwd.h"
#include "records/shared_enums.h"

namespace brv::records {

struct DatabaseDeclaration {
  std::string key;  // the database key of the worker's manifest
  DatabaseType type = DatabaseType::Managed;
  std::optional<std::string> primary_key_property;
  std::optional<std::string> collection_id;  // the bound Brivel database
};
BRV_DECLARE_RECORD(DatabaseDeclaration);

struct ListDatabasesResponse {
  std::vector<DatabaseDeclaration> databases;
};
BRV_DECLARE_RECORD(ListDatabasesResponse);

struct AttachDatabaseResponse {
  std::string collection_id;
};
BRV_DECLARE_RECORD(AttachDatabaseResponse);

struct DetachDatabaseResponse {
  std::optional<std::string> database_key;  // absent: the caller shows the key it was given
  std::string collection_id;
  bool released = false;  // false: the database had already been trashed or deleted
};
BRV_DECLARE_RECORD(DetachDatabaseResponse);

}  // namespace brv::records
