/*
 * Decides from the app project file and the create-only options whether a deploy updates an app or
 * creates one. Combinations that cannot proceed are returned as user errors with hints.
 */
#include "commands/apps/deploy/deploy_config.h"

#include "error/cli_error.h"
#include "ids/id_text.h"

namespace brv::commands::apps::deploy {

namespace {

CliError update_option_refused(std::string_view option) {
  return error::user_error_with_hint(
      "Cannot use " + std::string(option) + " when updating an existing app.",
      "Remove " + std::string(option) +
          " to update, or pass --apps-config-file <path> to create a new app with a different config file.");
}

}  // namespace

Result<std::optional<std::string>> check_app_deploy_config(const std::optional<config::WorkersLocalConfig>& project,
                                                           const std::optional<std::string>& name,
                                                           const std::optional<std::string>& description) {
  // Order matters. No file means create. A file with `workerId` is refused before `appId` is
  // looked at. A file without `appId` also means create. Only then are --name and a non-blank
  // --description refused.
  if (!project) return std::optional<std::string>();
  if (project->worker_id) {
    return error::user_error_with_hint("This app config was created by an older version of brv and can't be deployed.",
                                       "Run `brv apps new` to start a new app project, then copy your code into it.");
  }
  if (!project->app_id) return std::optional<std::string>();
  if (name) return update_option_refused("--name");
  if (description && !ids::trim_white_space(*description).empty()) return update_option_refused("--description");
  return project->app_id;
}

}  // namespace brv::commands::apps::deploy
