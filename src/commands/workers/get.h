#pragma once

#include <string>

#include "commands/context.h"
#include "commands/workers/basic_args.h"
#include "error/result.h"
#include "records/workers/worker.h"

// `brv workers get`: one worker, by ID or from the project file.
namespace brv::commands::workers::get {

// Six lines, each a label padded to 13 characters and the value: ID, Name,
// Space ID, Created at, Updated at, Updated by.
std::string worker_details(const records::Worker& worker);

// The plain line: ID, name, space, created, updated, updated-by.
std::string worker_line(const records::Worker& worker);

}  // namespace brv::commands::workers::get
