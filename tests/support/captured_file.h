#pragma once

#include <string>

#include "support/temp_dir.h"

namespace brv::testing {

// A temp file open for writing, standing in for a standard stream that is
// redirected to a file; contents() reads back what was written.
class CapturedFile {
public:
  CapturedFile();
  ~CapturedFile();
  CapturedFile(const CapturedFile&) = delete;
  CapturedFile& operator=(const CapturedFile&) = delete;

  int fd() const { return fd_; }
  std::string contents() const;

private:
  TempDir dir_;
  int fd_ = -1;
};

}  // namespace brv::testing
