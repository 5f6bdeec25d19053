#include "commands/workers/download.h"

#include <utility>

#include "api/api_client.h"
#include "api/endpoint_calls.h"
#include "commands/archive/download.h"
#include "commands/archive/sanitize.h"
#include "commands/workers/source_recovery.h"
#include "config/project_file.h"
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

bool same_id(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower_ascii(a[i]) != lower_ascii(b[i])) return false;
  }
  return true;
}

std::filesystem::path temp_dir_from(const config::Env& env) {
  if (auto dir = config::env_var_non_empty(env, "TMPDIR")) return *dir;
  return "/tmp";
}

Result<DownloadResult> download_worker_source(const RecoveryContext& context, const Args& args,
                                              const RecoveryOptions& options) {
  if (args.json && !text::is_valid_utf8(args.dir.native())) {
    return error::user_error_with_hint("JSON output requires a UTF-8 download path.",
                                       "Choose a UTF-8 path with --dir or omit --json.");
  }
  const std::filesystem::path config_path = options.workers_config_file.value_or("workers.json");
  BRV_TRY_STATUS(check_source_recovery_destination(args.dir, options.workers_config_file, options.skip_cwd_check));

  BRV_TRY(const std::string worker_id, config::resolve_worker_id(context.env, args.worker_id,
                                                                 options.workers_config_file,
                                                                 config::kWorkersWorkerIdContext));
  BRV_TRY(config::ApiCredentials session, config::resolve_api_session(context.env, options.environment,
                                                                      options.workers_config_file,
                                                                      options.workspace_id));
  const api::ApiClient client = api::new_api_client(api::ApiSession{session.token, session.base_url, session.workspace_id},
                                                    options.verbose, options.unsafe_verbose);
  BRV_TRY(const records::DownloadWorkerSourceResponse answer, api::download_worker_source(client, worker_id));

  if (!same_id(answer.worker_id, worker_id) || !same_id(answer.space_id, session.workspace_id)) {
    return error::user_error_with_hint("Source download returned a different worker or workspace.",
                                       "Check the selected workspace and try again.");
  }

  BRV_TRY(const archive::TempArchive downloaded,
          archive::download_archive(context.http, answer.download_url, kSourceDownloadLimit,
                                    archive::ArchiveKind::Source, context.temp_dir, context.progress));
  BRV_TRY(const archive::SanitizedArchive checked,
          archive::unpack_source_archive(downloaded, kSourceExtractLimit, kSourceEntryLimit,
                                         archive::ArchiveKind::Source));

  config::WorkersLocalConfig config;
  config.environment = options.environment;
  config.base_url = session.base_url;
  config.workspace_id = answer.space_id;
  config.worker_id = answer.worker_id;
  BRV_TRY_STATUS(install_worker_source(checked, args.dir, config_path, config, options.skip_cwd_check));

  return DownloadResult{answer.worker_id, answer.space_id, args.dir};
}

}  // namespace brv::commands::workers::download
