#include "commands/shared/ravo_completion.h"

namespace brv::commands::shared {

std::vector<cli::Candidate> complete_ravo_table_ids(std::string_view /*current*/) { return {}; }
std::vector<cli::Candidate> complete_ravo_related_collections(std::string_view /*current*/) { return {}; }

}  // namespace brv::commands::shared
