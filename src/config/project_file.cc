#include "config/project_file.h"

#include <cerrno>
#include <climits>

#include <unistd.h>

#include "config/record_text.h"
#include "config/state_file.h"
#include "records/field_table.h"

namespace brv::config {

BRV_DEFINE_RECORD(WorkersLocalConfig,
                  field<&Self::version>("version"),
                  field<&Self::environment>("environment"),
                  field<&Self::base_url>("baseURL", Write::OmitWhenAbsent),
                  field<&Self::workspace_id>("workspaceId", alias("spaceId")),
                  field<&Self::worker_id>("workerId", Write::OmitWhenAbsent),
                  field<&Self::app_id>("appId", Write::OmitWhenAbsent));

Result<std::string> serialize_workers_local_config(const WorkersLocalConfig& config, const std::string& path_text) {
  return record_to_text(config, "Failed to serialize " + path_text);
}

Result<WorkersLocalConfig> parse_workers_local_config(std::string_view text, const std::string& path_text) {
  return record_from_text<WorkersLocalConfig>(text, "Failed to parse " + path_text);
}

Result<std::filesystem::path> workers_json_path(const std::optional<std::filesystem::path>& override_path) {
  if (override_path) return *override_path;
  std::string buf(PATH_MAX, '\0');
  while (::getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) {
      return CliError::io("Failed to determine current directory", error::ErrorSource::from_errno(errno));
    }
    buf.resize(buf.size() * 2);
  }
  buf.resize(std::char_traits<char>::length(buf.c_str()));
  return std::filesystem::path(buf) / "workers.json";
}

Result<std::optional<WorkersLocalConfig>> load_workers_json(const std::optional<std::filesystem::path>& override_path) {
  BRV_TRY(auto path, workers_json_path(override_path));
  std::string path_text = path.string();
  BRV_TRY(auto text, read_state_file(path, "Failed to read " + path_text));
  if (!text) return std::optional<WorkersLocalConfig>();
  BRV_TRY(auto config, parse_workers_local_config(*text, path_text));
  return std::optional<WorkersLocalConfig>(std::move(config));
}

namespace {

// A project file is replaced whole like the state files, but keeps the
// permissions it had (or the usual ones when new): it is a user's file. A
// link is written through only while it stays inside the project.
platform::AtomicWriteOptions project_file_write_options() {
  return {.create_mode = 0666, .keep_target_mode = true, .follow_target_link = true, .confine_target_link = true};
}

// The system's own reason for `failure`. A write that fails part-way names
// its temporary file after the reason ("… at path <dir>/.tmpXXXXXX"); that
// file is already removed and the message names the project file, so only
// the reason is kept. A text that is no system error's is kept whole.
platform::SystemError project_file_write_cause(const platform::SystemError& failure) {
  platform::SystemError bare = platform::SystemError::from_errno(failure.code);
  return failure.text.rfind(bare.text, 0) == 0 ? bare : failure;
}

// "Failed to write <path>" for a project file, with the reason shown
// whether or not the run is verbose (a missing or read-only folder, a full
// disk is for the user to mend): a refused link explained in the hint, any
// other system error as the cause.
CliError project_file_write_error(const std::string& path_text, const platform::SystemError& failure) {
  if (failure.code == ELOOP) return state_write_error("Failed to write " + path_text, failure);
  return CliError::io("Failed to write " + path_text, project_file_write_cause(failure).shown_source());
}

}  // namespace

Status write_workers_json(const std::optional<std::filesystem::path>& override_path, const WorkersLocalConfig& config) {
  BRV_TRY(auto path, workers_json_path(override_path));
  std::string path_text = path.string();
  BRV_TRY(auto bytes, serialize_workers_local_config(config, path_text));
  if (auto failed = platform::write_file_atomically(path, bytes, project_file_write_options())) {
    return project_file_write_error(path_text, *failed);
  }
  return {};
}

Status check_workers_json_writable(const std::optional<std::filesystem::path>& override_path) {
  BRV_TRY(auto path, workers_json_path(override_path));
  if (auto refused = platform::check_atomic_write(path, project_file_write_options())) {
    return project_file_write_error(path.string(), *refused);
  }
  return {};
}

const Result<std::optional<WorkersLocalConfig>>& ProjectFile::record() const {
  if (!record_) record_.emplace(load_workers_json(path_));
  return *record_;
}

Status ProjectFile::check_writable() const { return check_workers_json_writable(path_); }

Status ProjectFile::write(const WorkersLocalConfig& config) {
  BRV_TRY_STATUS(write_workers_json(path_, config));
  record_.emplace(std::optional<WorkersLocalConfig>(config));
  return {};
}

}  // namespace brv::config
