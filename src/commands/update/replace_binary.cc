#include "commands/update/replace_binary.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "commands/update/program_check.h"
#include "commands/update/update_leftovers.h"
#include "platform/unique_fd.h"

namespace brv::commands::update {
namespace {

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

}  // namespace

Status replace_running_binary(int new_program, const std::filesystem::path& target,
                              std::string_view release_base_url) {
  mode_t mode = 0755;
  struct stat target_stat {};
  if (::stat(target.c_str(), &target_stat) == 0) mode = target_stat.st_mode & 07777;

  const std::filesystem::path directory = target.parent_path().empty() ? "." : target.parent_path();
  remove_stale_staged_programs(directory);
  std::string pattern = (directory / (std::string(kStagedProgramPrefix) + "XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  platform::UniqueFd staged(::mkostemp(name.data(), O_CLOEXEC));
  if (staged.get() < 0) {
    return CliError::io("Cannot write to " + target.string() +
                            "; reinstall to a writable directory with `curl -fsSL " + std::string(release_base_url) +
                            " | BRV_INSTALL_DIR=\"$HOME/.local/bin\" bash`",
                        error::ErrorSource::from_errno(errno));
  }
  const std::filesystem::path staged_path(name.data());
  // Held until the end, on a read-only descriptor of its own (a program
  // cannot be started while a descriptor writes to it): a later update
  // removes the staged file only once this lock is free.
  const UpdateLock in_use = UpdateLock::take(staged_path);
  // The staged file goes unless it has become the target.
  bool renamed = false;
  struct Cleanup {
    const std::filesystem::path& path;
    const bool& keep;
    ~Cleanup() {
      if (!keep) ::unlink(path.c_str());
    }
  } cleanup{staged_path, renamed};

  if (const int code = copy_contents(new_program, staged.get())) return install_failed(code);
  if (::fchmod(staged.get(), mode) != 0) return install_failed(errno);
  if (::fsync(staged.get()) != 0) return install_failed(errno);
  if (staged.close() != 0) return install_failed(errno);
  // The new program must run where it will live before it replaces the
  // old one; otherwise the old one stays.
  BRV_TRY_STATUS(check_new_program(staged_path));
  if (::rename(staged_path.c_str(), target.c_str()) != 0) return install_failed(errno);
  renamed = true;

  platform::UniqueFd dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) (void)::fsync(dir.get());
  return {};
}

}  // namespace brv::commands::update
