/*
 * Creates a private temporary directory and deletes its whole tree in the destructor. For the
 * object's lifetime it holds an exclusive lock on a marker file inside it. Sweeps of leftovers
 * take that lock to tell a live directory from an abandoned one.
 */
#include "commands/update/scratch_dir.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace brv::commands::update {

Result<ScratchDir> ScratchDir::create(const std::filesystem::path& parent) {
  // mkdtemp rewrites the trailing six X's in place, so the pattern is copied into a writable,
  // NUL-terminated buffer.
  std::string pattern = (parent / ".tmpXXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) {
    return CliError::io("Failed to create temporary directory", error::ErrorSource::from_errno(errno));
  }
  const std::filesystem::path path(buffer.data());
  // The marker is locked under another name first and then renamed, so no
  // other update ever sees it unlocked.
  const std::filesystem::path unlocked = path / (std::string(kScratchMarkerName) + ".new");
  const int created = ::open(unlocked.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  UpdateLock lock;
  if (created >= 0) {
    ::close(created);
    // The creating descriptor is closed, and UpdateLock::take opens the file again to lock it.
    lock = UpdateLock::take(unlocked);
  }
  if (!lock.held() || ::rename(unlocked.c_str(), (path / kScratchMarkerName).c_str()) != 0) {
    // EIO is reported when no errno is set; the half-made directory is removed either way.
    const int code = errno != 0 ? errno : EIO;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    return CliError::io("Failed to create temporary directory", error::ErrorSource::from_errno(code));
  }
  return ScratchDir(path, std::move(lock));
}

ScratchDir::~ScratchDir() {
  // A moved-from object has an empty path and removes nothing.
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace brv::commands::update
