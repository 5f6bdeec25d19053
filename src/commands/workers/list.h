#pragma once

#include <vector>

#include "commands/context.h"
#include "commands/workers/basic_args.h"
#include "error/result.h"
#include "output/table.h"
#include "records/workers/worker.h"

// `brv workers list`: every worker of the workspace, in the service's order.
namespace brv::commands::workers::list {

// The workers as a table with the columns ID, NAME, CREATED, UPDATED and
// UPDATED BY (the last one unpadded), widths by the workers table rule.
output::Listing workers_listing(const std::vector<records::Worker>& workers);

}  // namespace brv::commands::workers::list
