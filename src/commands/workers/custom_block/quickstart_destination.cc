#include "commands/workers/custom_block/quickstart_destination.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/unique_fd.h"

namespace brv::commands::workers::custom_block {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kProbeContent = "quickstart";

// Creates the probe in `dir` (never over an existing file), removes its
// name at once so no interruption leaves it behind, then writes to it.
error::SourcePtr write_destination_probe(const fs::path& dir) {
  std::string name = (dir / ".tmpXXXXXX").native();
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  platform::UniqueFd probe(::mkostemp(buffer.data(), O_CLOEXEC));
  if (!probe.valid()) return error::ErrorSource::from_errno(errno);
  (void)::unlink(buffer.data());
  if (IoStatus written = platform::write_all(probe.get(), kProbeContent); !written) return written.error();
  if (probe.close() != 0) return error::ErrorSource::from_errno(errno);
  return nullptr;
}

CliError not_a_directory_error() {
  return error::user_error_with_hint("Destination contains a non-directory or dangling symlink.",
                                     "Choose a destination beneath an existing writable directory.");
}

}  // namespace

Status check_quickstart_destination(const fs::path& destination) {
  fs::path current = destination;
  for (;;) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) == 0) break;
    const int code = errno;
    // A missing path, or one below something that is not a directory: look
    // at its parent, which tells what is in the way.
    if (code != ENOENT && code != ENOTDIR) {
      return CliError::io("Cannot inspect destination parent", error::ErrorSource::from_errno(code));
    }
    fs::path parent = current.parent_path();
    if (parent.empty() || parent == current) {
      return error::user_error_with_hint("No existing destination parent.",
                                         "Choose an existing writable parent directory.");
    }
    current = std::move(parent);
  }

  struct stat target {};
  if (::stat(current.c_str(), &target) != 0 || !S_ISDIR(target.st_mode)) return not_a_directory_error();
  if (error::SourcePtr failed = write_destination_probe(current)) {
    return CliError::io("Destination is not writable", std::move(failed));
  }
  return {};
}

}  // namespace brv::commands::workers::custom_block
