#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "api/http_client.h"
#include "commands/archive/progress_line.h"
#include "commands/workers/download_args.h"
#include "config/env.h"
#include "config/environment.h"
#include "config/session.h"
#include "error/result.h"
#include "records/record_fwd.h"

// `brv workers download`: the latest uploaded source of a worker into a new
// or empty directory, with a fresh workers config that names the worker, its
// workspace, the environment and the base URL.
//
//   1. local checks: a UTF-8 --dir for JSON output, a project-relative
//      workers config path, the destination (source_recovery.h)
//   2. the worker ID and the session; POST workersDownloadSource
//   3. the answer must name the requested worker and workspace (ASCII case
//      folded), else user "Source download returned a different worker or
//      workspace." hint "Check the selected workspace and try again."
//   4. the archive is downloaded (no token) and checked, then installed
//      through a staging directory (install_worker_source)
//
// The custom block quickstart reuses check_source_recovery_destination,
// download_worker_source and print_download_result.
namespace brv::commands::workers::download {

inline constexpr std::uint64_t kSourceDownloadLimit = 100ull * 1024 * 1024;
inline constexpr std::uint64_t kSourceExtractLimit = 512ull * 1024 * 1024;
inline constexpr std::uint64_t kSourceEntryLimit = 100'000;

// What a recovery returns and prints.
struct DownloadResult {
  std::string worker_id;          // "workerId", the answer's letter case
  std::string workspace_id;       // "workspaceId"
  std::filesystem::path path;     // "path", the --dir argument unchanged

  bool operator==(const DownloadResult&) const = default;
};
BRV_DECLARE_RECORD(DownloadResult);

// What the caller hands in from its context.
struct RecoveryContext {
  const config::Env& env;
  // The client of the archive download (identity headers only).
  const api::HttpClient& http;
  archive::ProgressLine& progress;
  // Where the downloaded and the sanitized archive live while they are needed.
  std::filesystem::path temp_dir;
};

struct RecoveryOptions {
  config::ProjectFileOverride workers_config_file;
  std::optional<std::string> workspace_id;  // the quickstart's own workspace
  config::Environment environment = config::kDefaultEnvironment;
  bool verbose = false;
  bool unsafe_verbose = false;
  bool skip_cwd_check = false;  // the quickstart recovers into the working directory
};

Result<DownloadResult> download_worker_source(const RecoveryContext& context, const Args& args,
                                              const RecoveryOptions& options);

// The system's temporary directory: TMPDIR when set, else /tmp.
std::filesystem::path temp_dir_from(const config::Env& env);

// Whether two IDs are equal with ASCII letters compared without case.
bool same_id(std::string_view a, std::string_view b);

}  // namespace brv::commands::workers::download
