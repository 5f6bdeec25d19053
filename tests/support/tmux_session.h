#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "support/process.h"

namespace brv::testing {

// One tmux server of its own with one window (120x40 unless told otherwise)
// running a shell command; what a person would see is read back with
// capture-pane. The server is killed when the object goes.
class TmuxSession {
public:
  TmuxSession(const EnvMap& env, const std::string& command, int width = 120, int height = 40);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool started() const { return started_; }
  std::string screen();
  // tmux send-keys: key names ("Tab", "Enter", "C-c") or literal text.
  void keys(const std::vector<std::string>& keys);
  // Text typed as it is (send-keys -l).
  void type(const std::string& text);

  // Waits until the screen shows `text`; false after `timeout`.
  bool wait_for(const std::string& text,
                std::chrono::milliseconds timeout = std::chrono::seconds(10) * kSanitizerSlowdown);
  // Waits until every row (the parts of one line, in order) shows on the
  // screen at once; false after `timeout`.
  bool wait_for_rows(const std::vector<std::vector<std::string>>& rows,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10) * kSanitizerSlowdown);
  bool wait_until_gone(const std::string& text,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10) * kSanitizerSlowdown);

private:
  ProcessResult tmux(std::vector<std::string> args);

  EnvMap env_;
  std::string socket_;
  bool started_ = false;
};

}  // namespace brv::testing
