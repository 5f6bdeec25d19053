#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "commands/context.h"
#include "commands/workers/download_args.h"
#include "config/env.h"
#include "error/result.h"
#include "records/record_fwd.h"

// `brv workers download`: the latest uploaded source of a worker into a new
// or empty directory, with a fresh workers config that names the worker, its
// workspace, the environment and the base URL.
//
//   1. local checks, before any request: a UTF-8 --dir for JSON output, a
//      project-relative workers config path, the destination
//      (source_recovery.h)
//   2. the worker ID and the session of the run; POST workersDownloadSource
//      ("Failed to get worker source download")
//   3. the answer must name the requested worker and workspace (ASCII case
//      folded), else user "Source download returned a different worker or
//      workspace." hint "Check the selected workspace and try again."
//   4. the archive is downloaded without the token, checked, and installed
//      through a staging directory (install_worker_source)
//   5. the result: a success line on standard error, a tab-separated line,
//      or JSON with workerId, workspaceId and path
//
// The custom block quickstart reuses check_source_recovery_destination
// (source_recovery.h), download_worker_source and print_download_result.
namespace brv::commands::workers::download {

inline constexpr std::uint64_t kSourceDownloadLimit = 100ull * 1024 * 1024;
inline constexpr std::uint64_t kSourceExtractLimit = 512ull * 1024 * 1024;
inline constexpr std::uint64_t kSourceEntryLimit = 100'000;

// What a recovery returns and prints.
struct DownloadResult {
  std::string worker_id;       // "workerId", in the answer's letter case
  std::string workspace_id;    // "workspaceId"
  std::filesystem::path path;  // "path", the --dir argument unchanged

  bool operator==(const DownloadResult&) const = default;
};
BRV_DECLARE_RECORD(DownloadResult);

struct RecoveryOptions {
  // A workspace chosen by the caller instead of the run's own resolution.
  std::optional<std::string> workspace_id;
  // The quickstart recovers into the working directory on purpose.
  bool skip_cwd_check = false;
};

// The recovery itself; the workers config path, the environment and the
// tracing are the run's (Context::run_context).
Result<DownloadResult> download_worker_source(Context& ctx, const Args& args, const RecoveryOptions& options = {});

// Table: "✔ Downloaded worker source to <path>" on standard error; plain:
// "<workerId>\t<workspaceId>\t<path>"; JSON: the record ("Failed to format
// download result" when it cannot be written as JSON).
Status print_download_result(Context& ctx, const DownloadResult& result, bool json, bool plain);


// Whether two IDs are equal with ASCII letters compared without case.
bool same_id(std::string_view a, std::string_view b);

}  // namespace brv::commands::workers::download
