#pragma once

// The data-source bindings of a custom block instance, as given with
// `--bindings`: one JSON array of bindings. Unlike the service's records,
// a binding refuses members it does not declare.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/read_error.h"
#include "records/record_fwd.h"

namespace brv::records {

struct DataSourceBinding {
  std::string key;             // the data-source key of the block's declaration
  std::string data_source_id;  // not checked here
  std::optional<std::map<std::string, std::string>> property_ids_by_key;
};
BRV_DECLARE_RECORD(DataSourceBinding);

// Reads the option's whole text (inline, or the file's text): exactly one
// JSON array of bindings with only whitespace around it. Keys are not
// checked for emptiness or uniqueness, nor IDs for their form.
json::ReadResult<std::vector<DataSourceBinding>> read_bindings(std::string_view text);

}  // namespace brv::records
