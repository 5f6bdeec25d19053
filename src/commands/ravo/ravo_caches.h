#pragma once

#include <string_view>
#include <vector>

#include "config/env.h"
#include "config/environment.h"
#include "records/ravo/table_list.h"
#include "records/ravo/table_schema.h"

// The completion caches the Ravo commands keep under the cache directory,
// in "ravo/": "tables-<workspace>.json" (the table summaries of the last
// listing, a compact array) and "related-collections-<environment>-
// <workspace>.json" (a compact array of collection IDs, sorted, each once).
// Each is written to a temporary file and renamed into place. Failures are
// never reported: a cache is a convenience for shell completion. A
// workspace ID that cannot be one file-name part (empty, '.', "..", or
// holding '/', '\\' or a control character) writes nothing.
namespace brv::commands::ravo {

void cache_ravo_tables(const config::Env& env, std::string_view workspace_id,
                       const std::vector<records::TableSummary>& tables);

// Adds the collection ID of every column whose configuration names one.
void cache_ravo_related_collections(const config::Env& env, config::Environment environment,
                                    std::string_view workspace_id, const std::vector<records::SchemaColumn>& columns);

// Adds one collection ID.
void cache_ravo_related_collection(const config::Env& env, config::Environment environment,
                                   std::string_view workspace_id, std::string_view collection_id);

}  // namespace brv::commands::ravo
