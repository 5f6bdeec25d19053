/*
 * Builds the shared optional `--brivel-version` option, which falls back to BRIVEL_API_VERSION.
 */
#include "commands/shared/brivel_version_arg.h"

namespace brv::commands::shared {

cli::Arg brivel_version_arg() {
  return cli::Arg::option("brivel_version")
      .value_name("VERSION")
      .env("BRIVEL_API_VERSION")
      .help("Override the Brivel-Version header");
}

}  // namespace brv::commands::shared
