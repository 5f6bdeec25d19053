#pragma once

#include <optional>
#include <string>

#include "commands/context.h"
#include "commands/workers/deploy/deploy_summary.h"
#include "config/project_file.h"
#include "error/result.h"

// The deploy of the Node project in the current directory as a worker of
// the signed-in workspace: create or update, upload, server-side build with
// its streamed log (skipped for a locally built bundle), then the
// capabilities the platform read from the deployment.
namespace brv::commands::workers::deploy {

struct DeployOptions {
  std::optional<std::string> name;  // a new worker's name; refused for an update
  bool local_build = false;         // build here and upload a production bundle
  bool no_git = false;              // list the files by walking the directory
  bool yes = false;                 // skip the database-release question
};

// The hint of every build failure.
extern const char* const kRunsHint;

// Refuses --name when the project file already names a worker: the API
// error "Cannot use --name when updating an existing worker.".
Status check_deploy_config(const std::optional<config::WorkersLocalConfig>& project,
                           const std::optional<std::string>& name);

// The whole deploy, one request at a time. Returns the summary to print,
// nothing when the user declined the database-release question (no request
// changed anything then), or the first error.
Result<std::optional<DeploySummary>> deploy_project(Context& ctx, const DeployOptions& options);

}  // namespace brv::commands::workers::deploy
