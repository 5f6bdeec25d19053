#pragma once

// The result of an operation on a file, a stream or a C library below the
// commands: the value, or the source of its failure, which the caller wraps
// into a CliError with its own context (a path, an entry name).
//
//   IoResult<UniqueFd> dir = open_root(path);
//   if (!dir) return CliError::io("Failed to open the destination", dir.error());

#include "error/error_source.h"
#include "error/expected.h"

namespace brv {

template <typename T>
using IoResult = Expected<T, error::SourcePtr>;

using IoStatus = Expected<void, error::SourcePtr>;

}  // namespace brv
