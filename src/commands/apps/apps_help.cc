/*
 * Builds the apps after-help texts from the shared env list, joining a note above it as separate
 * sections.
 */
#include "commands/apps/apps_help.h"

#include "cli/epilogue.h"
#include "commands/shared/env/env_args.h"

namespace brv::commands::apps {

std::string apps_env_section() { return shared::apps_env_long_help(); }

std::string note_then_apps_env_section(std::string_view note) {
  const std::string env = apps_env_section();
  return cli::join_sections({note, env});
}

}  // namespace brv::commands::apps
