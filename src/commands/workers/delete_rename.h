#pragma once

#include <string>

#include "commands/context.h"
#include "commands/workers/basic_args.h"
#include "error/result.h"
#include "records/workers/worker.h"

// `brv workers delete` (alias `rm`) and `brv workers rename`: one request
// each. Neither touches the project file, not even when it names the worker
// just deleted.
namespace brv::commands::workers {

// A failed yes/no prompt becomes the I/O error "Failed to read
// confirmation" with the prompt's cause; an answer passes unchanged.
Result<bool> confirmation_read_error(Result<bool> answer);

namespace delete_ {

}  // namespace delete_

namespace rename {

// The plain line of the renamed worker: ID, name, space, created, updated.
std::string renamed_line(const records::Worker& worker);

}  // namespace rename

}  // namespace brv::commands::workers
