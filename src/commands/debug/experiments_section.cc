/*
 * Builds the Experiments section of the debug report from config.json alone. A read or parse
 * failure yields a one-line notice instead of an error.
 */
#include "commands/debug/experiments_section.h"

#include "config/global_config.h"

namespace brv::commands::debug {

std::string debug_experiments_section(const config::Env& env) {
  std::string text = "## Experiments\n\n";
  auto global = config::read_config_json(env);
  if (!global) return text + "Could not read config.\n\n";
  if (global->experiments.empty()) return text + "No experiments enabled.\n\n";
  // Names are printed as stored, without being checked against known experiments.
  for (const std::string& name : global->experiments) text += "- `" + name + "`\n";
  return text + "\n";
}

}  // namespace brv::commands::debug
