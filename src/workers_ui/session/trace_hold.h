#pragma once

// Holds the --verbose trace while the UI owns the terminal: lines written
// then would be drawn over the screen and wiped by the next frame. The held
// lines (already styled or stripped for standard error) go to standard error
// once the terminal is given back.
//
//   TraceHold hold(stderr_fd, temp_dir);
//   client.trace = hold.tracer(client.trace, color_kind);
//   ... the UI runs ...
//   hold.release();

#include <filesystem>
#include <utility>

#include "api/trace.h"
#include "output/color_stream.h"
#include "platform/unique_fd.h"

namespace brv::workers_ui::session {

class TraceHold {
public:
  // Held lines are released to `release_fd`; they wait in a file without a
  // name in `temp_dir` (the run's directory for temporary files).
  TraceHold(int release_fd, std::filesystem::path temp_dir)
      : release_fd_(release_fd), temp_dir_(std::move(temp_dir)) {}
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
  int release_fd_;
  std::filesystem::path temp_dir_;
  platform::UniqueFd file_;  // made by the first tracer that traces
};

}  // namespace brv::workers_ui::session
