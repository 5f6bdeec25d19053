/*
 * Prepares and runs a production-only dependency install in a separate directory.
 * stage_production_project must run first: it writes package.json with its scripts removed and
 * copies the package-manager files the project has. install_production_project then runs the
 * package manager there and turns a start failure or a failed exit into errors with hints.
 */
#include "package_manager/clean_install.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "package_manager/manager_files.h"
#include "package_manager/package_json.h"
#include "package_manager/run.h"
#include "json/read_value.h"
#include "json/value_writer.h"
#include "package_manager/command.h"
#include "package_manager/fs_helpers.h"
#include "platform/file_read.h"
#include "platform/unique_fd.h"

namespace brv::package_manager {
namespace fs = std::filesystem;
namespace pm = package_manager;

namespace {

// Writes `bytes` to the new file `path`.
error::SourcePtr write_new_file(const fs::path& path, std::string_view bytes) {
  // O_EXCL makes the call fail if the file already exists, and O_NOFOLLOW refuses a symbolic link
  // as the last component, so staging never writes through or over an existing entry.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return error::ErrorSource::from_errno(errno);
  if (IoStatus written = platform::write_all(fd, bytes); !written) {
    ::close(fd);
    return written.error();
  }
  // A failing close is reported as an error, just like a failing open.
  if (::close(fd) != 0) return error::ErrorSource::from_errno(errno);
  return nullptr;
}

Status stage_package_json(const fs::path& project_dir, const fs::path& dependency_dir) {
  platform::FileRead file = platform::read_file(project_dir / "package.json", pm::kMaxPackageJsonBytes);
  if (!file.ok()) return CliError::io("Failed to read package.json", file.failure());
  auto document = json::parse_value(file.content, json::Input::Bytes);
  if (!document) return CliError::json("Failed to parse package.json", document.error().to_source());
  // Only a top-level object loses "scripts"; any other JSON value is written back unchanged in
  // compact form.
  if (document->is_object()) document->erase("scripts");
  if (auto failure = write_new_file(dependency_dir / "package.json", json::to_compact_text(*document))) {
    return CliError::io("Failed to stage package.json", failure);
  }
  return {};
}

}  // namespace

Status stage_production_project(const fs::path& project_dir, const fs::path& dependency_dir,
                                pm::PackageManagerKind kind) {
  BRV_TRY_STATUS(stage_package_json(project_dir, dependency_dir));
  for (std::string_view name : package_manager_files(kind)) {
    const fs::path source = project_dir / name;
    if (!pm::path_exists(source)) continue;
    std::error_code ec;
    // Regular files only (a link is followed); the copy never replaces.
    fs::copy_file(source, dependency_dir / name, fs::copy_options::none, ec);
    if (ec) return CliError::io(fmt::format("Failed to stage {}", name), pm::error_source(ec));
  }
  return {};
}

Status install_production_project(const fs::path& dependency_dir, pm::PackageManagerKind kind,
                                  const config::Env& env) {
  const std::string_view program = pm::program_name(kind);
  BRV_TRY(const platform::RunOutput run,
          run_captured(pm::install_production_dependencies(kind, dependency_dir), env));
  // A run that never started gets the install hint; one that started but exited unsuccessfully is
  // reported as a user error carrying its failure output.
  if (!run.started()) {
    return CliError::io_with_hint(fmt::format("Failed to install production dependencies with {}", program),
                                  fmt::format("Install {}, or make sure it is available on PATH.", program),
                                  run.error->source());
  }
  if (!run.status.success()) {
    return error::user_error_with_hint(
        fmt::format("Production dependency install with {} failed:\n{}", program, failure_output(run)),
        "Check the package manager error and ensure production dependencies can be installed in a clean "
        "directory before retrying deployment.");
  }
  return {};
}

}  // namespace brv::package_manager
