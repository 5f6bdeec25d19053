#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "output/output_env.h"

namespace brv::output {

// A byte-count progress bar on standard error:
//   "{frame} {prefix} {message} [{bar}] {bytes}/{total} ({eta})"
// the frame in green, the bar as "=", ">" and "-" (filled part cyan, the
// rest blue) filling the terminal's width, the counts in binary units. A
// steady tick advances the frame every 120 ms; redraws are limited to 20 a
// second.
//
// Dropping a bar that was not finished leaves it on screen where it stands.
class ProgressBar {
public:
  ProgressBar(ProgressBar&& other) noexcept;
  ProgressBar& operator=(ProgressBar&& other) noexcept;
  ~ProgressBar();

  // Moves the bar on by `bytes`.
  void advance(std::uint64_t bytes);
  // Erases the bar; the cursor is back at its start.
  void finish_and_clear();
  // Leaves the bar on screen at the position reached.
  void abandon();

  struct State;

private:
  friend std::optional<ProgressBar> start_progress_bar(std::uint64_t total, std::string prefix, std::string message,
                                                       const OutputEnv& env, int fd);
  explicit ProgressBar(std::unique_ptr<State> state);
  void leave();

  std::unique_ptr<State> state_;
};

// A bar of `total` bytes drawn on `fd` (the run's standard error), or none
// when standard error is not a terminal or TERM is "dumb".
std::optional<ProgressBar> start_progress_bar(std::uint64_t total, std::string prefix, std::string message,
                                              const OutputEnv& env, int fd);

// `bytes` in binary units: "512 B", "1.50 KiB", "20.00 MiB", "1.00 GiB".
std::string format_binary_bytes(std::uint64_t bytes);
// A duration in whole seconds: "0s", "42s", "3m 5s", "2h 0m".
std::string format_eta(std::uint64_t seconds);
// The bar of `width` cells for `position` of `total`: "=" for what is done,
// ">" at its head, "-" for the rest; `filled` receives the cells before the
// rest.
std::string progress_bar_cells(std::uint64_t position, std::uint64_t total, std::size_t width, std::size_t& filled);

}  // namespace brv::output
