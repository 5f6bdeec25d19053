#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "config/environment.h"
#include "error/result.h"
#include "records/record_fwd.h"

namespace brv::config {

// The version of the project file format; "1" is the only one.
using records::WorkersConfigVersion;

// The record of a project file (workers.json or app.json).
struct WorkersLocalConfig {
  WorkersConfigVersion version = WorkersConfigVersion::V1;
  Environment environment = kDefaultEnvironment;
  std::optional<std::string> base_url;
  // Also read under the older name spaceId.
  std::optional<std::string> workspace_id;
  std::optional<std::string> worker_id;
  std::optional<std::string> app_id;

  bool operator==(const WorkersLocalConfig&) const = default;
};
BRV_DECLARE_RECORD(WorkersLocalConfig);

Result<std::string> serialize_workers_local_config(const WorkersLocalConfig& config, const std::string& path_text);
// A failure is "Failed to parse <path_text>".
Result<WorkersLocalConfig> parse_workers_local_config(std::string_view text, const std::string& path_text);

// The project file: the override itself when given, else "workers.json" in
// the current directory.
Result<std::filesystem::path> workers_json_path(const std::optional<std::filesystem::path>& override_path);
// None when the file does not exist.
Result<std::optional<WorkersLocalConfig>> load_workers_json(const std::optional<std::filesystem::path>& override_path);
// Writes the project file whole (through a temporary file and a rename, so
// a crash never leaves it cut short); its directory must exist. A failure
// is "Failed to write <path>" with the system's reason shown as its cause
// (e.g. "No space left on device (os error 28)", never the path of the
// temporary file), or for a refused link explained in the hint.
Status write_workers_json(const std::optional<std::filesystem::path>& override_path, const WorkersLocalConfig& config);
// Whether write_workers_json could write at the project file's path, found
// out by making and removing its temporary file there (platform::
// check_atomic_write): a folder that is not there or is no folder, one the
// user may not write to, a read-only file system, a link leading out of its
// directory or to nothing fail with the error the write would give. For a
// command to check before it changes anything on the platform; only a disk
// that fills up in between can still fail the write.
Status check_workers_json_writable(const std::optional<std::filesystem::path>& override_path);

// A run's project file, read at most once: the path chosen for the run
// (none: workers.json in the current directory) and, from the first look on,
// what load_workers_json gave for it. A write through it is what every later
// look sees. A copy keeps what was read so far. The run context holds the
// run's one; a new one is only made from a path in so many words, so no step
// handed a path reads the file afresh unseen.
class ProjectFile {
public:
  ProjectFile() = default;
  explicit ProjectFile(std::optional<std::filesystem::path> path) : path_(std::move(path)) {}

  const std::optional<std::filesystem::path>& path() const { return path_; }
  // The record (none when there is no file), or the read or parse error;
  // the file is read on the first call only.
  const Result<std::optional<WorkersLocalConfig>>& record() const;
  // check_workers_json_writable at this file's path.
  Status check_writable() const;
  // Writes `config` as the whole file (write_workers_json); once written it
  // is the record. A failed write leaves the record as it was.
  Status write(const WorkersLocalConfig& config);

private:
  std::optional<std::filesystem::path> path_;
  mutable std::optional<Result<std::optional<WorkersLocalConfig>>> record_;
};

}  // namespace brv::config
