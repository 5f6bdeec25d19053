#pragma once

#include <string_view>
#include <vector>

#include "cli/arg.h"

// The dynamic completion sources of Ravo arguments, shared by the `ravo` and
// `datasources` commands: the cached tables (ID, with the title as help) and
// related collections of the workspace the workers context resolves to.
// Parsing never consults them.
namespace brv::commands::shared {

std::vector<cli::Candidate> complete_ravo_table_ids(std::string_view current);
std::vector<cli::Candidate> complete_ravo_related_collections(std::string_view current);

}  // namespace brv::commands::shared
