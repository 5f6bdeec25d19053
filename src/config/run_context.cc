#include "config/run_context.h"

#include "config/project_file.h"

namespace brv::config {

EnvironmentChoice choose_environment(std::optional<Environment> option,
                                     const std::optional<std::filesystem::path>& project_file) {
  if (option) return EnvironmentChoice{*option, std::nullopt};
  auto loaded = load_workers_json(project_file);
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
