#pragma once

#include "cli/arg.h"

namespace brv::commands::shared {

// `--brivel-version <VERSION>` of a public-API command: the Brivel-Version
// header to send, from the option, else BRIVEL_API_VERSION; optional text.
cli::Arg brivel_version_arg();

}  // namespace brv::commands::shared
