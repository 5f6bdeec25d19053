#include "support/captured_file.h"

#include <cstdio>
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

StderrCapture::StderrCapture() {
  std::fflush(stderr);
  saved_ = ::dup(2);
  ::dup2(file_.fd(), 2);
}

StderrCapture::~StderrCapture() { restore(); }

std::string StderrCapture::contents() {
  restore();
  return file_.contents();
}

void StderrCapture::restore() {
  if (saved_ < 0) return;
  std::fflush(stderr);
  ::dup2(saved_, 2);
  ::close(saved_);
  saved_ = -1;
}

}  // namespace brv::testing
