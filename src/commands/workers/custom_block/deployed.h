#pragma once

// What `make` settles before it places anything: the bindings of the
// instance, the deployed worker of the project, and which of its custom
// blocks to place.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/context.h"
#include "error/result.h"
#include "records/capabilities/binding.h"
#include "records/capabilities/capability.h"

namespace brv::commands::workers::custom_block {

// `--bindings`: a JSON array of bindings, or "@" and the path of a file
// holding one. Keys must be non-empty once trimmed and unique as written;
// each "data_source_id" must be a UUID other than the nil one, and is
// handed back dashed. User errors for "@" without a path, keys and IDs; the
// I/O error "Failed to read bindings from <path>"; the JSON error "Invalid
// --bindings JSON. Expected an array of data-source bindings".
Result<std::vector<records::DataSourceBinding>> bindings_from_arg(std::string_view text);

// The worker ID of the project file (the run's, else workers.json), which
// must have been written for the run's environment and hold a dashed UUID.
// Every refusal is a user error naming the file.
Result<std::string> load_deployed_worker(Context& ctx);

// The chosen custom block: its capability key and deployed definition.
struct CustomBlockTarget {
  std::string key;
  std::string definition_id;
  bool operator==(const CustomBlockTarget&) const = default;
};

// The custom block capability named `key` (the first of that key), which
// must be deployed; without a key the only deployed one. API errors (exit
// code 5): a key not found or not deployed, none deployed, several deployed
// ("Multiple custom blocks are deployed: `a`, `b`." keys sorted).
Result<CustomBlockTarget> choose_custom_block_key(const std::vector<records::Capability>& capabilities,
                                                  const std::optional<std::string>& key);

}  // namespace brv::commands::workers::custom_block
