#pragma once

#include <string>

#include "error/error_source.h"

namespace brv::platform {

// The bare system error of a failed file operation.
struct SystemError {
  int code = 0;      // errno
  std::string text;  // e.g. "Permission denied (os error 13)"

  error::SourcePtr source() const { return error::ErrorSource::make(text); }

  static SystemError from_errno(int code) { return SystemError{code, error::ErrorSource::from_errno(code)->text()}; }
};

}  // namespace brv::platform
