#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "archive/sanitize.h"
#include "config/project_file.h"
#include "error/result.h"

// The file-system side of recovering a worker's uploaded source into a new
// or empty directory: the checks made before anything is requested, and the
// installation of a checked archive through a staging directory.
//
// The destination is never emptied or overwritten: it must not exist, or be
// a real, empty directory (not a link), and not the working directory. It is
// checked before the request, after the download and right before the move.
namespace brv::commands::workers {

// The name of a recovery's staging directory: this and six letters or
// digits. One a recovery that was killed left behind (carrying brv's mark,
// see platform::TempDirectory) is swept by the next recovery that stages in
// the same place; a user's own directory of that name is not.
inline constexpr std::string_view kSourceStagingPrefix = ".brv-source-";

// The checks made before any request: the workers config path (given, or
// "workers.json") must be relative, made of plain names (and "."), and end in
// a file name; then check_download_destination(dir, none, skip_cwd_check).
//   user "Source recovery requires a project-relative workers config path."
//        hint "Use --workers-config-file custom.json (without .. or an absolute path)."
Status check_source_recovery_destination(const std::filesystem::path& dir,
                                         const std::optional<std::filesystem::path>& workers_config_file,
                                         bool skip_cwd_check);

// Fails unless `destination` does not exist or is a real directory holding
// nothing but `ignored` and staging directories that recoveries which are
// gone left behind (a live one of another run counts); and, unless
// `skip_cwd_check`, is not the working directory. Where all that is in the
// way is staging directories carrying brv's mark and nothing of anyone
// else's (one a killed recovery left where its death cannot be proven, or
// one of another run at work), the error names them; `destination` is
// shown as given.
//   I/O  "Failed to inspect <destination>", "Failed to read <destination>",
//        "Failed to inspect destination contents"
//   user "Cannot replace the current working directory." hint "Choose a separate new or empty directory with --dir."
//   user "<destination> holds <name>, left by an interrupted download."
//        hint "Remove <destination>/<name> once no other download into <destination> is running, then try again."
//        (several: "holds <a>, <b>, left by interrupted downloads.", "Remove <destination>/<a>, <destination>/<b> …")
//   user "Download destination must be a new or empty directory, not a symlink." hint "Choose an empty directory with --dir."
Status check_download_destination(const std::filesystem::path& destination,
                                  const std::optional<std::filesystem::path>& ignored, bool skip_cwd_check);

// Installs a checked source archive at `dir` (as the user gave it):
//   1. the destination D is `dir` made absolute; its parent is created;
//      D is checked again (as `dir`, which its errors show);
//   2. a staging directory ".brv-source-XXXXXX" is made in D when D
//      exists, else beside it, with "project" inside (stale ones there are
//      swept first; its mark stays beside "project", so nothing of it is
//      moved into D); the archive is extracted there. A failure to make it
//      is the I/O error "Failed to create worker source staging directory"
//      with its system cause shown;
//   3. the staged project's "workers.json" and the file at `config_path`
//      (relative) are removed and `config` is written at `config_path`;
//   4. D is checked once more (the staging directory allowed in it), then
//      the staged project's entries are renamed into D, or the staged
//      project itself becomes D when D does not exist.
// The staging directory is removed at the end, whatever happened.
Status install_worker_source(const archive::SanitizedArchive& archive, const std::filesystem::path& dir,
                             const std::filesystem::path& config_path, const config::WorkersLocalConfig& config,
                             bool skip_cwd_check);

}  // namespace brv::commands::workers
