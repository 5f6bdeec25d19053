#pragma once

#include <cstdint>
#include <string>

#include "commands/context_fwd.h"
#include "error/result.h"
#include "output/output_mode.h"
#include "records/record_fwd.h"
#include "records/workers/stream_line.h"

// What a finished app deploy reports: the build version and the link under
// which the app is installed in the workspace.
namespace brv::commands::apps::deploy {

// The JSON form; every member is always written.
struct AppDeployResult {
  std::string app_id;
  std::uint64_t build_version = 0;
  std::uint64_t current_build_version = 0;
  std::string install_url;

  bool operator==(const AppDeployResult&) const = default;
};
BRV_DECLARE_RECORD(AppDeployResult);

// Table: "✔ Deployed app build <version>" and "Install it in your
// workspace: <link>" on standard error. Plain: the link on standard output.
// Json: the AppDeployResult ("Failed to serialize Apps deployment result").
Status print_app_deploy_result(Context& ctx, const std::string& app_id, const records::AppBuildResult& build,
                               const std::string& install_url, output::OutputMode mode);

}  // namespace brv::commands::apps::deploy
