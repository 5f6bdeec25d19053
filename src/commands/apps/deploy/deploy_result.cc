#include "commands/apps/deploy/deploy_result.h"

#include <fmt/format.h>

#include "commands/context.h"
#include "output/json_print.h"
#include "records/field_table.h"

namespace brv::commands::apps::deploy {

BRV_DEFINE_RECORD(AppDeployResult,
    field<&Self::app_id>("app_id"),
    field<&Self::build_version>("build_version"),
    field<&Self::current_build_version>("current_build_version"),
    field<&Self::install_url>("install_url"));

Status print_app_deploy_result(Context& ctx, const std::string& app_id, const records::AppBuildResult& build,
                               const std::string& install_url, output::OutputMode mode) {
  switch (mode) {
    case output::OutputMode::Json: {
      const AppDeployResult result{app_id, build.version, build.current_build_version, install_url};
      output::StdoutLock out = ctx.lock_stdout();
      return output::write_json_record(out, result, "Failed to serialize Apps deployment result");
    }
    case output::OutputMode::Plain:
      return ctx.write_stdout(install_url + "\n");
    case output::OutputMode::Table:
      break;
  }
  ctx.success(fmt::format("Deployed app build {}", build.version));
  (void)ctx.stderr_stream().write_pieces({"Install it in your workspace: ", ctx.url_text(install_url, true), "\n"});
  return {};
}

}  // namespace brv::commands::apps::deploy
