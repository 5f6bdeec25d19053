#pragma once

#include <vector>

#include "commands/context.h"
#include "commands/workers/capabilities_args.h"
#include "error/result.h"
#include "output/table.h"
#include "records/capabilities/capability.h"

// `brv workers capabilities list`: the capabilities a deployed worker declares.
namespace brv::commands::workers::capabilities::list {

// TYPE and KEY, and DEFINITION ID when `with_definitions` is set and any
// capability has one (a row without one then ends in its padded key and the
// column gap). Cells are padded by characters, in the service's order.
output::Listing capabilities_listing(const std::vector<records::Capability>& capabilities, bool with_definitions);

}  // namespace brv::commands::workers::capabilities::list
