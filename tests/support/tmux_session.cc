/*
 * Runs a command under a private tmux server, one per object, drives it with send-keys and reads
 * the visible screen with capture-pane. Every call goes through tmux(), which adds this object's
 * socket name and runs tmux with the stored environment. The wait methods poll the screen every 50
 * ms until a condition holds or the timeout passes.
 */
#include "support/tmux_session.h"

#include "support/wait_for.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace brv::testing {

namespace {

// True when a single line holds all the parts from left to right, each one searched after the end
// of the previous: "id  name  3" matches {"id", "3"} but not {"3", "id"}.
bool tmux_screen_shows_row(const std::string& shown, const std::vector<std::string>& parts) {
  for (std::size_t start = 0; start < shown.size();) {
    std::size_t end = shown.find('\n', start);
    if (end == std::string::npos) end = shown.size();
    const std::string line = shown.substr(start, end - start);
    std::size_t at = 0;
    bool all = true;
    for (const std::string& part : parts) {
      at = line.find(part, at);
      if (at == std::string::npos) {
        all = false;
        break;
      }
      at += part.size();
    }
    if (all) return true;
    start = end + 1;
  }
  return false;
}


// How often a wait looks at the screen again.
constexpr std::chrono::milliseconds kScreenPoll{50};

}  // namespace

TmuxSession::TmuxSession(const EnvMap& env, const std::string& command, int width, int height) : env_(env) {
  static std::atomic<int> counter{0};
  // The process id plus a counter puts every session, whether from different test processes or
  // from one process, on a separate server.
  socket_ = "brv-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  env_["TERM"] = "xterm-256color";
  // -f /dev/null keeps any user tmux configuration out; the session name ui is what every later
  // call targets.
  started_ = tmux({"-f", "/dev/null", "new-session", "-d", "-x", std::to_string(width), "-y", std::to_string(height),
                   "-s", "ui", command})
                 .exit_code == 0;
}

TmuxSession::~TmuxSession() { tmux({"kill-server"}); }

std::string TmuxSession::screen() { return tmux({"capture-pane", "-p", "-t", "ui"}).out; }

void TmuxSession::keys(const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"send-keys", "-t", "ui"};
  args.insert(args.end(), keys.begin(), keys.end());
  tmux(args);
}

void TmuxSession::type(const std::string& text) { tmux({"send-keys", "-t", "ui", "-l", text}); }

bool TmuxSession::wait_for(const std::string& text, std::chrono::milliseconds timeout) {
  return brv::testing::wait_for([&] { return screen().find(text) != std::string::npos; }, timeout, kScreenPoll);
}

bool TmuxSession::wait_for_rows(const std::vector<std::vector<std::string>>& rows,
                                std::chrono::milliseconds timeout) {
  return brv::testing::wait_for(
      [&] {
        const std::string shown = screen();
        // One capture serves all rows, so the rows must all show on the same screen.
        return std::all_of(rows.begin(), rows.end(), [&](const auto& row) { return tmux_screen_shows_row(shown, row); });
      },
      timeout, kScreenPoll);
}

bool TmuxSession::wait_until_gone(const std::string& text, std::chrono::milliseconds timeout) {
  return brv::testing::wait_for([&] { return screen().find(text) == std::string::npos; }, timeout, kScreenPoll);
}

ProcessResult TmuxSession::tmux(std::vector<std::string> args) {
  // -L selects this object's server socket.
  args.insert(args.begin(), {"tmux", "-L", socket_});
  return run_process(args, env_);
}

}  // namespace brv::testing
