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

// Worker ID, credentials, then (unless --yes) the question "Delete worker
// <id>?" with the default answer no, which needs an interactive terminal;
// "no" ends the command successfully without a request. Then the delete
// request and {"worker_id": …}, the ID alone, or "Worker deleted".
Status run(Context& ctx, const Args& args);

}  // namespace delete_

namespace rename {

// The plain line of the renamed worker: ID, name, space, created, updated.
std::string renamed_line(const records::Worker& worker);

// Worker ID, credentials, client, the rename request with the name exactly
// as given; then the worker the service answered with, as pretty JSON, its
// plain line or "Worker renamed to '<name>'".
Status run(Context& ctx, const Args& args);

}  // namespace rename

}  // namespace brv::commands::workers
