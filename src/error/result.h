#pragma once

// The result type of commands and of everything that fails with a CliError.

#include "error/cli_error.h"
#include "error/expected.h"

namespace brv {

template <typename T>
using Result = Expected<T, CliError>;

// Result of an operation that yields nothing but may fail.
using Status = Expected<void, CliError>;

}  // namespace brv
