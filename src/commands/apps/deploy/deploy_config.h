#pragma once

#include <optional>
#include <string>

#include "config/project_file.h"
#include "error/result.h"

// Whether `apps deploy` creates an app or builds a new version of the one
// the app project file names.
namespace brv::commands::apps::deploy {

// The app ID to update, or none to create a new app. A file written for a
// worker (one with `workerId`) is refused; an update refuses --name and a
// --description that is not blank.
Result<std::optional<std::string>> check_app_deploy_config(const std::optional<config::WorkersLocalConfig>& project,
                                                           const std::optional<std::string>& name,
                                                           const std::optional<std::string>& description);

}  // namespace brv::commands::apps::deploy
