#pragma once

// Holds the --verbose trace while the UI owns the terminal: lines written
// then would be drawn over the screen and wiped by the next frame. The held
// lines (already styled or stripped for standard error) go to standard error
// once the terminal is given back.
//
//   TraceHold hold(stderr_fd);
//   client.trace = hold.tracer(client.trace, color_kind);
//   ... the UI runs ...
//   hold.release();

#include <cstdio>
#include <memory>

#include "api/trace.h"
#include "output/color_stream.h"

namespace brv::workers_ui::session {

class TraceHold {
public:
  // Held lines are released to `release_fd`.
  explicit TraceHold(int release_fd) : release_fd_(release_fd) {}
  TraceHold(const TraceHold&) = delete;
  TraceHold& operator=(const TraceHold&) = delete;
  ~TraceHold() { release(); }

  // A tracer that writes what `trace` would, with the colour kind `kind`,
  // into the hold. A tracer that traces nothing is returned as it is, and so
  // is `trace` when no hold file can be made.
  api::Tracer tracer(const api::Tracer& trace, output::ColorKind kind);

  // Writes the held lines to the release descriptor (under the lock of
  // standard error) and empties the hold; failures are ignored, as a failed
  // trace write is.
  void release();

private:
  struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };

  int release_fd_;
  std::unique_ptr<std::FILE, CloseFile> file_;
};

}  // namespace brv::workers_ui::session
