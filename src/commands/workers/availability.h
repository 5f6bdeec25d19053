#pragma once

#include <string>

#include "commands/context.h"
#include "commands/workers/basic_args.h"
#include "error/result.h"
#include "records/workers/usage.h"

// `brv workers availability`: whether the workspace may use workers and
// custom blocks, whether the member may create a worker, and the membership.
namespace brv::commands::workers::availability {

// Four rows, each a label padded to 27 characters, a space and the value
// (values start in column 29): workers availability, "yes"/"no" for
// creating a worker, custom blocks availability, membership type.
std::string availability_rows(const records::WorkersAvailabilityResponse& response);

// The plain line: workers availability, "true"/"false", custom blocks
// availability, membership type.
std::string availability_line(const records::WorkersAvailabilityResponse& response);

}  // namespace brv::commands::workers::availability
