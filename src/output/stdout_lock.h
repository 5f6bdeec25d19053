#pragma once

#include <cstdio>
#include <string_view>

#include "error/io_result.h"

namespace brv::output {

// Standard output held locked, so that one result (a JSON document, the
// lines of a table) reaches it whole. The lock is re-entrant: a printer
// handed a StdoutLock may take another on the same thread.
class StdoutLock {
public:
  // Locks `stream`: the run's standard output (Context::lock_stdout), or a
  // file of a test. `terminal` tells printers that a terminal shows what
  // they write.
  explicit StdoutLock(std::FILE* stream, bool terminal = false);
  ~StdoutLock();
  StdoutLock(const StdoutLock&) = delete;
  StdoutLock& operator=(const StdoutLock&) = delete;

  std::FILE* stream() const { return stream_; }
  bool terminal() const { return terminal_; }

  // Writes all of `bytes`; the error of a failed write.
  IoStatus write(std::string_view bytes);
  // Hands what the stream buffers to the operating system; the error of a
  // failed write.
  IoStatus flush();

private:
  std::FILE* stream_;
  bool terminal_;
};

}  // namespace brv::output
