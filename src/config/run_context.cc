/*
 * Picks the run's environment from the option or the project file, and words the warning for a
 * project file that could not be read.
 */
#include "config/run_context.h"

namespace brv::config {

EnvironmentChoice choose_environment(std::optional<Environment> option, const ProjectFile& project_file) {
  if (option) return EnvironmentChoice{*option, std::nullopt};
  // auto copies the cached result, so moving its error out below leaves the ProjectFile's own
  // record intact.
  auto loaded = project_file.record();
  if (!loaded) return EnvironmentChoice{kDefaultEnvironment, std::move(loaded).error()};
  if (*loaded) return EnvironmentChoice{(*loaded)->environment, std::nullopt};
  return EnvironmentChoice{};
}

std::string unreadable_project_file_warning(const CliError& error) {
  std::string text = error.message();
  if (const error::ErrorSource* source = error.source()) text += ": " + source->text();
  text += "; using the ";
  text += environment_text(kDefaultEnvironment);
  text += " environment";
  return text;
}

}  // namespace brv::config
