/*
 * Recovers a worker's uploaded source. It runs local checks first, then resolves the worker ID and
 * the API session, makes one request for a download URL, downloads and unpacks the archive, and
 * installs it with a fresh workers config. The answer's worker and workspace IDs are compared with
 * the requested ones before anything is downloaded. The IDs written to the config and returned are
 * taken from the answer. run chains the environment check, the recovery and print_download_result.
 */
#include "commands/workers/download.h"

#include <utility>

#include <fmt/core.h>

#include "api/api_client.h"
#include "api/endpoint_calls.h"
#include "archive/download.h"
#include "archive/sanitize.h"
#include "commands/shared/workers_prologue.h"
#include "commands/workers/source_recovery.h"
#include "config/project_file.h"
#include "config/session.h"
#include "output/json_print.h"
#include "records/field_table.h"
#include "text/utf8.h"

namespace brv::commands::workers::download {

BRV_DEFINE_RECORD(DownloadResult,
                  field<&Self::worker_id>("workerId"),
                  field<&Self::workspace_id>("workspaceId"),
                  field<&Self::path>("path"));

namespace {

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// Lengths must match, and then bytes are compared after folding A–Z only. For example, "AB-1"
// equals "ab-1", but non-ASCII bytes must match exactly.
bool same_id(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower_ascii(a[i]) != lower_ascii(b[i])) return false;
  }
  return true;
}

Result<DownloadResult> download_worker_source(Context& ctx, const Args& args, const RecoveryOptions& options) {
  // This is checked before any request, because the path is written into the JSON record.
  if (args.output.json && !text::is_valid_utf8(args.dir.native())) {
    return error::user_error_with_hint("JSON output requires a UTF-8 download path.",
                                       "Choose a UTF-8 path with --dir or omit --json.");
  }
  const config::RunContext& run = ctx.run_context();
  // When the run has no project file, the fresh config is named "workers.json".
  const std::filesystem::path config_path = run.project_file.path().value_or("workers.json");
  BRV_TRY_STATUS(check_source_recovery_destination(args.dir, run.project_file.path(), options.skip_cwd_check));

  BRV_TRY(const std::string worker_id, config::resolve_worker_id(ctx.env(), args.worker_id, run.project_file,
                                                                 config::kWorkersWorkerIdContext));
  BRV_TRY(config::ApiSession session, config::resolve_api_session(ctx.env(), ctx.credentials(), run.environment,
                                                                  run.project_file, options.workspace_id));
  const api::ApiClient client = api::new_api_client(session, ctx.http(), ctx.tracer());
  BRV_TRY(const records::DownloadWorkerSourceResponse answer, api::download_worker_source(client, worker_id));

  // On a mismatch, the function returns before the archive is fetched, so nothing is downloaded or
  // written.
  if (!same_id(answer.worker_id, worker_id) || !same_id(answer.space_id, session.workspace_id)) {
    return error::user_error_with_hint("Source download returned a different worker or workspace.",
                                       "Check the selected workspace and try again.");
  }

  archive::SpinnerProgress progress([&ctx](std::string message) { return ctx.spinner(std::move(message)); });
  BRV_TRY(const archive::ArchiveFile downloaded,
          archive::download_archive(ctx.http(), answer.download_url, kSourceDownloadLimit,
                                    archive::ArchiveKind::Source, config::temp_directory(ctx.env()), progress));
  BRV_TRY(const archive::SanitizedArchive checked,
          archive::unpack_source_archive(downloaded, kSourceExtractLimit, kSourceEntryLimit,
                                         archive::ArchiveKind::Source));

  // The IDs come from the answer, so their letter case is the server's, which same_id allowed to
  // differ from what was requested.
  config::WorkersLocalConfig config;
  config.environment = run.environment;
  config.base_url = session.base_url;
  config.workspace_id = answer.space_id;
  config.worker_id = answer.worker_id;
  BRV_TRY_STATUS(install_worker_source(checked, args.dir, config_path, config, options.skip_cwd_check));

  return DownloadResult{answer.worker_id, answer.space_id, args.dir};
}

Status print_download_result(Context& ctx, const DownloadResult& result, bool json, bool plain) {
  switch (ctx.output_mode(json, plain)) {
    case output::OutputMode::Json: {
      output::StdoutLock out = ctx.lock_stdout();
      return output::write_json_record(out, result, "Failed to format download result");
    }
    case output::OutputMode::Plain:
      // The path's native bytes are written unescaped, after the two IDs.
      return ctx.write_stdout(fmt::format("{}\t{}\t{}\n", result.worker_id, result.workspace_id,
                                          result.path.native()));
    case output::OutputMode::Table:
      ctx.success(fmt::format("Downloaded worker source to {}", result.path.native()));
      return {};
  }
  // This is reached only if output_mode yields a value outside the three enumerators.
  return {};
}

Status run(Context& ctx, const Args& args) {
  BRV_TRY_STATUS(shared::check_workers_environment(ctx));
  BRV_TRY(const DownloadResult result, download_worker_source(ctx, args));
  return print_download_result(ctx, result, args.output.json, args.output.plain);
}

}  // namespace brv::commands::workers::download
