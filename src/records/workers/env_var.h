#pragma once

// A worker's environment variables (the service calls them secrets): their
// names with creation times, and the names with values. Lists keep every
// element in the order sent; names are neither checked nor de-duplicated.

#include <string>
#include <vector>

#include "records/record_fwd.h"

namespace brv::records {

// A variable without its value.
struct Secret {
  std::string key;
  std::string created_at;  // as the service writes it

  bool operator==(const Secret&) const = default;
};
BRV_DECLARE_RECORD(Secret);

struct ListSecretsResponse {
  std::vector<Secret> secrets;

  bool operator==(const ListSecretsResponse&) const = default;
};
BRV_DECLARE_RECORD(ListSecretsResponse);

struct PullEnvEntry {
  std::string key;
  std::string value;

  bool operator==(const PullEnvEntry&) const = default;
};
BRV_DECLARE_RECORD(PullEnvEntry);

struct PullEnvResponse {
  std::vector<PullEnvEntry> env;

  bool operator==(const PullEnvResponse&) const = default;
};
BRV_DECLARE_RECORD(PullEnvResponse);

}  // namespace brv::records
