/*
 * Reports a finished app deploy in the chosen output mode. Json and Table return from inside the
 * switch, while Plain breaks out of it to the final write of the link on standard output.
 */
#include "commands/apps/deploy/deploy_result.h"

#include <fmt/format.h>

#include "commands/context.h"
#include "output/json_print.h"
#include "output/server_text.h"
#include "records/field_table.h"

namespace brv::commands::apps::deploy {

// Maps each member of the JSON form to its snake_case key.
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
      break;
    case output::OutputMode::Table: {
      ctx.success(fmt::format("Deployed app build {}", build.version));
      // The link is sanitized before it is styled as a URL. The stream's write result is
      // discarded, so Table reporting returns success even if standard error cannot be written.
      const std::string shown = ctx.url_text(output::sanitize_server_text(install_url), true);
      (void)ctx.stderr_stream().write_pieces({"Install it in your workspace: ", shown, "\n"});
      return {};
    }
  }
  // The link carries the app ID the service gave: shown as one safe line.
  return ctx.write_stdout(output::sanitize_server_text(install_url) + "\n");
}

}  // namespace brv::commands::apps::deploy
