/*
 * Resolves the environment and project file that completers use, from the words typed so far and
 * then from environment variables. Both builders share typed_environment. The apps builder falls
 * back to the environment recorded in its project file; the workers builder does not. Nothing
 * fails: unknown values fall back to the default.
 */
#include "commands/shared/completion_context.h"

#include "commands/shared/enumerations.h"
#include "completions/caches.h"
#include "config/project_file.h"

namespace brv::commands::shared {

namespace {

// "--env", else BRIVEL_ENV when set and valid UTF-8, read as the command
// line reads it (aliases, any letter case); none when it names nothing.
std::optional<config::Environment> typed_environment(const std::vector<std::string>& words, const config::Env& env) {
  // A typed --env wins over BRIVEL_ENV. If the typed value does not parse, the result is no
  // environment, and the variable is not tried.
  std::optional<std::string> text = completions::option_value_from_words(words, "--env");
  if (!text) text = config::env_var_unicode(env, "BRIVEL_ENV");
  if (!text) return std::nullopt;
  auto parsed = environment_value_parser(*text, true);
  if (!parsed) return std::nullopt;
  return *parsed;
}

}  // namespace

AppCompletionContext app_completion_context(const std::vector<std::string>& words, const config::Env& env) {
  AppCompletionContext context;
  std::optional<std::string> file = completions::option_value_from_words(words, "--apps-config-file");
  // raw can yield an empty string. The emptiness check below then selects app.json, unlike the
  // workers builder, which uses env_var_non_empty.
  if (!file) file = env.raw("BRIVEL_APPS_CONFIG_FILE");
  context.project_file = config::ProjectFile(file && !file->empty() ? std::filesystem::path(*file)
                                                               : std::filesystem::path("app.json"));
  // A typed environment returns early, so the project file's record is read only when no
  // environment was typed.
  if (auto chosen = typed_environment(words, env)) {
    context.environment = *chosen;
    return context;
  }
  const auto& loaded = context.project_file.record();
  // The recorded environment applies only when the file loaded and holds a record; otherwise the
  // default stays.
  if (loaded && loaded->has_value()) context.environment = (*loaded)->environment;
  return context;
}

WorkersCompletionContext workers_completion_context(const std::vector<std::string>& words, const config::Env& env) {
  WorkersCompletionContext context;
  if (auto chosen = typed_environment(words, env)) context.environment = *chosen;
  std::optional<std::string> file = completions::option_value_from_words(words, "--workers-config-file");
  if (!file) file = config::env_var_non_empty(env, "BRIVEL_WORKERS_CONFIG_FILE");
  // With neither the option nor the variable, project_file stays default-constructed.
  if (file) context.project_file = config::ProjectFile(std::filesystem::path(*file));
  return context;
}

}  // namespace brv::commands::shared
