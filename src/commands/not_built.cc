/*
 * Formats the error reported for commands missing from this build.
 */
#include "commands/not_built.h"

namespace brv::commands {

CliError not_built_error(const std::string& command_path) {
  return CliError::message("`" + command_path + "` is not built yet");
}

}  // namespace brv::commands
