#include "commands/update/replace_binary.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "commands/update/program_check.h"
#include "platform/staging_directory.h"
#include "platform/unique_fd.h"

namespace brv::commands::update {
namespace {

// The staged program's name inside its staging directory.
constexpr char kStagedProgramName[] = "brv";

CliError install_failed(int code) {
  return CliError::io("Failed to install new binary", error::ErrorSource::from_errno(code));
}

// Copies all of `from`, from its first byte, into `to`; 0 or the errno of
// the failure.
int copy_contents(int from, int to) {
  std::vector<char> buffer(1 << 16);
  for (off_t offset = 0;;) {
    const ssize_t n = ::pread(from, buffer.data(), buffer.size(), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return 0;
    offset += n;
    if (const int code = platform::write_all_or_errno(to, std::string_view(buffer.data(), static_cast<std::size_t>(n)))) {
      return code;
    }
  }
}

// Writes all of `new_program` to the new file `path` with `mode` and
// flushes it to disk; 0 or the errno of the failure.
int write_staged_program(int new_program, const std::filesystem::path& path, mode_t mode) {
  platform::UniqueFd staged(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!staged.valid()) return errno;
  if (const int code = copy_contents(new_program, staged.get())) return code;
  if (::fchmod(staged.get(), mode) != 0) return errno;
  if (::fsync(staged.get()) != 0) return errno;
  // Closed before the check runs it: a program cannot be started while a
  // descriptor writes to it.
  if (staged.close() != 0) return errno;
  return 0;
}

}  // namespace

Status replace_running_binary(int new_program, const std::filesystem::path& target,
                              std::string_view release_base_url) {
  mode_t mode = 0755;
  struct stat target_stat {};
  if (::stat(target.c_str(), &target_stat) == 0) mode = target_stat.st_mode & 07777;

  const std::filesystem::path directory = target.parent_path().empty() ? "." : target.parent_path();
  // Beside the target, so that the final rename stays on its file system;
  // removed with whatever it still holds when it goes, on every way out.
  auto staging = platform::StagingDirectory::create(directory, kUpdateStagingPrefix, "program", 0700);
  if (!staging) {
    // The advice to reinstall elsewhere only where the folder takes no
    // staging directory (refused, read-only, missing, its name too long for
    // one); any other failure is told as it is.
    const int code = staging.error().code;
    if (code != EACCES && code != EPERM && code != EROFS && code != ENAMETOOLONG && code != ENOENT &&
        code != ENOTDIR) {
      return CliError::io("Failed to install new binary", staging.error().shown_source());
    }
    return CliError::io("Cannot write to " + target.string() +
                            "; reinstall to a writable directory with `curl -fsSL " + std::string(release_base_url) +
                            " | BRV_INSTALL_DIR=\"$HOME/.local/bin\" bash`",
                        staging.error().shown_source());
  }
  const std::filesystem::path staged = staging->content() / kStagedProgramName;
  if (const int code = write_staged_program(new_program, staged, mode)) return install_failed(code);
  // The new program must run where it will live before it replaces the
  // old one; otherwise the old one stays.
  BRV_TRY_STATUS(check_new_program(staged));
  if (::rename(staged.c_str(), target.c_str()) != 0) return install_failed(errno);

  platform::UniqueFd dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) (void)::fsync(dir.get());
  return {};
}

}  // namespace brv::commands::update
