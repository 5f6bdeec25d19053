/*
 * Runs quickstart. All local destination checks come before any platform call, so a bad
 * destination creates no worker. After a successful build, the source is downloaded into the
 * checked destination. If the download fails, the command returns its error after a warning built
 * by recovery_warning. single_quoted_body makes the workspace ID in that warning usable inside a
 * shell single-quoted string.
 */
#include "commands/workers/custom_block/quickstart.h"

#include <filesystem>
#include <optional>

#include <fmt/core.h>

#include "api/endpoint_calls.h"
#include "commands/shared/new_project/project_directory.h"
#include "commands/workers/custom_block/quickstart_destination.h"
#include "commands/workers/download.h"
#include "commands/shared/workers_prologue.h"
#include "commands/workers/source_recovery.h"
#include "output/server_text.h"

namespace brv::commands::workers::custom_block::quickstart {

namespace fs = std::filesystem;

namespace {

Status refuse_parent_components(const fs::path& destination) {
  // Iterating a path yields whole components, so "/a/../b" is refused while a name such as "a..b"
  // passes.
  for (const fs::path& component : destination) {
    if (component == "..") {
      return error::user_error_with_hint("Quickstart destination cannot contain '..' components.",
                                         "Use the resolved project directory instead.");
    }
  }
  return {};
}

// Each single quote closes the quoted text, adds an escaped quote and
// opens it again.
std::string single_quoted_body(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\'') {
      // For example, ab'c becomes ab'\''c, which a shell reads back as ab'c inside the surrounding
      // quotes.
      out += "'\\''";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

std::string recovery_warning(std::string_view worker_id, std::string_view workspace_id) {
  // The worker ID ({0}) appears twice and is not quoted. Only the workspace ID goes through
  // single_quoted_body.
  return fmt::format(
      "Worker {0} was built. Reuse the same --env and --workers-config-file settings to recover its source with "
      "`BRIVEL_WORKSPACE_ID='{1}' brv workers download {0} --dir <new-directory>` instead of creating another "
      "worker.",
      worker_id, single_quoted_body(workspace_id));
}

Status run(Context& ctx, const Args& args) {
  BRV_TRY(const shared::new_project::ProjectDirectory destination, shared::new_project::resolve_project_directory(ctx, args.directory));
  BRV_TRY_STATUS(refuse_parent_components(destination.path));
  const config::RunContext& run = ctx.run_context();
  BRV_TRY_STATUS(check_source_recovery_destination(destination.path, run.project_file.path(), /*skip_cwd_check=*/true));
  BRV_TRY_STATUS(check_quickstart_destination(destination.path));

  BRV_TRY(const std::optional<std::string> picked, shared::pick_workspace_if_ambiguous(ctx));
  BRV_TRY(config::ApiSession session, shared::resolve_session(ctx, picked));
  // Copied before the session is moved into the client, since recovery_warning still needs it.
  const std::string workspace_id = session.workspace_id;
  const api::ApiClient client = shared::new_client(ctx, std::move(session));

  // Without --name, the worker is named after its template.
  const std::string& name = args.name ? *args.name : args.template_;
  output::Spinner spinner = ctx.spinner("Building custom block...");
  Result<records::TemplateWorkerResponse> built = api::create_worker_from_template(client, name, args.template_);
  // The spinner is cleared before any error return, so error text is not mixed with it.
  spinner.finish_and_clear();
  if (!built) return std::move(built).error();
  const records::TemplateWorkerResult& result = built->result;
  // The sanitized ID is only for messages; the raw worker_id is what the download uses.
  const std::string shown_worker = output::sanitize_server_text(result.worker_id);
  if (!result.ok) {
    return CliError::api_with_status(fmt::format("Template build failed for worker {}.", shown_worker),
                                     std::nullopt, "Inspect the worker build before retrying quickstart.");
  }

  download::Args recovery{result.worker_id, destination.path, args.output};
  Result<download::DownloadResult> downloaded =
      download::download_worker_source(ctx, recovery, download::RecoveryOptions{picked, /*skip_cwd_check=*/true});
  if (!downloaded) {
    ctx.warning(recovery_warning(shown_worker, workspace_id));
    return std::move(downloaded).error();
  }

  // Table mode prints only the success line; JSON and plain output go through the download's own
  // printer.
  if (ctx.output_mode(args.output) == output::OutputMode::Table) {
    ctx.success(fmt::format("Built worker {} and downloaded its source to {}", shown_worker,
                            downloaded->path.native()));
    return {};
  }
  return download::print_download_result(ctx, *downloaded, args.output.json, args.output.plain);
}

}  // namespace brv::commands::workers::custom_block::quickstart
