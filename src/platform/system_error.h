#pragma once

#include <string>

#include "error/error_source.h"

namespace brv::platform {

// The bare system error of a failed file operation.
struct SystemError {
  int code = 0;      // errno
  std::string text;  // e.g. "Permission denied (os error 13)"

  error::SourcePtr source() const { return error::ErrorSource::make(text); }
  // The same, shown without --verbose too: for a failure whose cause the
  // user needs to see to act on it (a staging directory that cannot be
  // made).
  error::SourcePtr shown_source() const { return error::ErrorSource::make_shown_always(text); }

  static SystemError from_errno(int code) { return SystemError{code, error::ErrorSource::from_errno(code)->text()}; }
};

}  // namespace brv::platform
