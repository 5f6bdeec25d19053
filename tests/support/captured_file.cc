/*
 * Opens the file "captured" in its own temp directory on construction, throwing when it cannot,
 * and closes it on destruction; contents() reads it again by path.
 */
#include "support/captured_file.h"

#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace brv::testing {

CapturedFile::CapturedFile() {
  fd_ = ::open((dir_.path() / "captured").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd_ < 0) throw std::runtime_error("cannot create capture file");
}

CapturedFile::~CapturedFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::string CapturedFile::contents() const { return read_file(dir_.path() / "captured"); }

}  // namespace brv::testing
