#pragma once

#include <memory>
#include <string>

#include "output/output_env.h"

namespace brv::output {

// A progress spinner on standard error: "{frame} {message}", the frame in
// green, advancing every 80 ms on a background thread, redrawn at most 20
// times a second. Drawn only when standard error is a terminal and TERM is
// not "dumb"; otherwise it writes nothing at all.
//
// Dropping a spinner that was not finished finishes it in its current state:
// the line is redrawn once with the final frame "✔" and stays.
class Spinner {
public:
  Spinner(Spinner&& other) noexcept;
  Spinner& operator=(Spinner&& other) noexcept;
  ~Spinner();

  // The next redraw shows `message`.
  void set_message(std::string message);
  // Redraws the line once as "✔ {message}" and leaves it on screen.
  void finish_with_message(std::string message);
  // Erases the line; the cursor is back at its start.
  void finish_and_clear();

  // Whether the spinner draws anything.
  bool is_drawn() const;

  struct State;

private:
  friend Spinner start_spinner(std::string message, const OutputEnv& env, int fd);
  explicit Spinner(std::unique_ptr<State> state);
  void finish_current();

  std::unique_ptr<State> state_;
};

// Starts a spinner with `message`, deciding from `env` whether to draw and
// drawing on `fd` (the run's standard error).
Spinner start_spinner(std::string message, const OutputEnv& env, int fd);

// The frames, in order; the last one is shown once the spinner is finished.
inline constexpr const char* kSpinnerFrames[] = {"⠋", "⠙", "⠹", "⠸", "⠼", "⠴", "⠦", "⠧", "⠇", "⠏", "✔"};

}  // namespace brv::output
