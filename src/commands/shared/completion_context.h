#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "config/env.h"
#include "config/environment.h"
#include "config/session.h"

// What the value completers of the command families read from the command
// line being completed: the environment and the project file that select
// their cached data. Options are looked up among the typed words by their
// long names; nothing here fails.
namespace brv::commands::shared {

// The apps' view: the app project file ("--apps-config-file", else
// BRIVEL_APPS_CONFIG_FILE, else "app.json"; read at most once) and the
// environment ("--env", else BRIVEL_ENV, when it names one; else the one
// recorded in that file; else prod).
struct AppCompletionContext {
  config::Environment environment = config::kDefaultEnvironment;
  config::ProjectFile project_file;
};
AppCompletionContext app_completion_context(const std::vector<std::string>& words, const config::Env& env);

// The workers' and Ravo's view: the environment ("--env", else BRIVEL_ENV,
// when it names one; else prod; the project file's environment is not
// consulted) and the project file ("--workers-config-file", else
// BRIVEL_WORKERS_CONFIG_FILE, else none: workers.json; read at most once).
struct WorkersCompletionContext {
  config::Environment environment = config::kDefaultEnvironment;
  config::ProjectFile project_file;
};
WorkersCompletionContext workers_completion_context(const std::vector<std::string>& words, const config::Env& env);

}  // namespace brv::commands::shared
