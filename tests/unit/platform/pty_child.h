#pragma once

// A program run on a fresh pseudo-terminal, for the terminal tests of this
// folder: keys go in through the master side, everything the program draws
// comes back from it. The program starts with the signals a terminal sends
// at their default actions and none blocked, whatever this process has, and
// a program that does not end in time is killed and fails the test.

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "support/child_wait.h"
#include "support/sanitizer.h"

namespace brv::platform::test {

class PtyChild {
public:
  explicit PtyChild(const std::vector<std::string>& argv, unsigned short columns = 80, unsigned short rows = 24) {
    struct winsize ws {};
    ws.ws_col = columns;
    ws.ws_row = rows;
    // Only async-signal-safe calls run in the child.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_ = ::forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      struct sigaction fallback {};
      fallback.sa_handler = SIG_DFL;
      for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP, SIGWINCH}) ::sigaction(sig, &fallback, nullptr);
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
  }
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;
  ~PtyChild() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      int status;
      ::waitpid(pid_, &status, 0);
    }
    if (master_ >= 0) ::close(master_);
  }

  bool started() const { return pid_ > 0 && master_ >= 0; }
  int master() const { return master_; }
  pid_t pid() const { return pid_; }

  void send(std::string_view keys) {
    while (!keys.empty()) {
      ssize_t n = ::write(master_, keys.data(), keys.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      keys.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // Reads until `needle` appears in the output after `from` (default: the
  // start), or the timeout passes, or the terminal closes.
  bool wait_for(std::string_view needle, std::chrono::milliseconds timeout = std::chrono::seconds(10),
                std::size_t from = 0) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      if (output_.find(needle, from) != std::string::npos) return true;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !read_some(static_cast<int>(left.count()))) {
        return output_.find(needle, from) != std::string::npos;
      }
    }
  }

  // Reads everything until the terminal closes, then reaps the child and
  // returns its raw wait status. A child still running when `timeout` has
  // passed fails the test and is killed (its status then says SIGKILL).
  int finish(std::chrono::milliseconds timeout = std::chrono::seconds(10) * brv::testing::kSanitizerSlowdown) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !read_some(static_cast<int>(left.count()))) break;
    }
    const auto left = std::max(std::chrono::milliseconds(0), std::chrono::duration_cast<std::chrono::milliseconds>(
                                                                  deadline - std::chrono::steady_clock::now()));
    const brv::testing::Reaped reaped = brv::testing::reap_with_deadline(pid_, left);
    if (reaped.killed) {
      ADD_FAILURE() << "the program on the terminal did not end within " << timeout.count()
                    << " ms and was killed; its output:\n"
                    << output_;
    }
    exited_ = reaped.status.has_value();
    return reaped.status.value_or(0);
  }

  const std::string& output() const { return output_; }

private:
  bool read_some(int timeout_ms) {
    struct pollfd pfd {master_, POLLIN, 0};
    int ready = ::poll(&pfd, 1, timeout_ms);
    if (ready <= 0) return false;
    char buf[4096];
    ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) return false;  // EIO once the child side is closed
    output_.append(buf, static_cast<std::size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  bool exited_ = false;
  std::string output_;
};

}  // namespace brv::platform::test
