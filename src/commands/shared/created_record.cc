#include "commands/shared/created_record.h"

#include <string>

#include "output/server_text.h"
#include "records/record_writer.h"

namespace brv::commands::shared {

namespace {

// The hint of a project file write that failed after the create: what was
// made, and the record to save (a one-line text, so it can be copied whole).
std::string unrecorded_creation_hint(const std::string& path_text, const config::WorkersLocalConfig& record,
                                     const CreatedOnPlatform& created) {
  std::string hint = "The " + std::string(created.kind) + " " + output::sanitize_server_text(created.id) +
                     " was created, but " + path_text + " does not name it. Save this line as " + path_text +
                     " so that the next `" + std::string(created.deploy_command) + "` updates the " +
                     std::string(created.kind) + " instead of creating another:";
  if (auto line = records::to_compact(record)) hint += "\n" + output::sanitize_server_text(*line);
  return hint;
}

}  // namespace

Status write_created_record(Context& ctx, const config::WorkersLocalConfig& record, const CreatedOnPlatform& created) {
  config::ProjectFile& project = ctx.project_file();
  Status written = project.write(record);
  if (written.ok()) return written;
  const CliError& failed = written.error();
  auto path = config::workers_json_path(project.path());
  if (!path) return written;
  std::string hint = unrecorded_creation_hint(path->string(), record, created);
  if (failed.hint()) hint = *failed.hint() + "\n" + hint;
  return CliError::io_with_hint(failed.message(), std::move(hint), failed.source_ptr());
}

}  // namespace brv::commands::shared
