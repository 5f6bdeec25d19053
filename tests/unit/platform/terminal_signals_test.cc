#include "platform/terminal_signals.h"

#include <gtest/gtest.h>

#include <csignal>

#include "support/process.h"

namespace brv::platform {
namespace {

using testing::run_in_child;

void (*terminal_signals_handler_of(int sig))(int) {
  struct sigaction action {};
  ::sigaction(sig, nullptr, &action);
  return action.sa_handler;
}

void terminal_signals_test_handler(int) {}

// Each case runs in a child of its own: dispositions are process-wide.
TEST(TerminalSignalsAsideTest, IgnoresBothSignalsWhileAliveAndRestoresThem) {
  const int code = run_in_child([] {
    std::signal(SIGINT, terminal_signals_test_handler);
    std::signal(SIGQUIT, SIG_DFL);
    {
      const TerminalSignalsAside aside;
      if (terminal_signals_handler_of(SIGINT) != SIG_IGN || terminal_signals_handler_of(SIGQUIT) != SIG_IGN) return 1;
      // Set aside, they end nothing.
      ::raise(SIGINT);
      ::raise(SIGQUIT);
      SpawnOptions options;
      aside.prepare(options);
      if (options.default_signals != std::vector<int>{SIGINT, SIGQUIT}) return 2;
    }
    if (terminal_signals_handler_of(SIGINT) != terminal_signals_test_handler) return 3;
    if (terminal_signals_handler_of(SIGQUIT) != SIG_DFL) return 4;
    return 0;
  });
  EXPECT_EQ(code, 0);
}

// A signal the program was started with ignored (a background job) stays
// ignored for the child too.
TEST(TerminalSignalsAsideTest, ASignalIgnoredBeforeStaysIgnoredForTheChild) {
  const int code = run_in_child([] {
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGQUIT, SIG_DFL);
    {
      const TerminalSignalsAside aside;
      SpawnOptions options;
      aside.prepare(options);
      if (options.default_signals != std::vector<int>{SIGQUIT}) return 1;
      // The child starts with SIGINT ignored and SIGQUIT at its default.
      options.argv = {"/bin/sh", "-c", "kill -INT $$; kill -QUIT $$; exit 9"};
      Spawned spawned = spawn(options);
      if (!spawned.ok()) return 2;
      auto status = spawned.child->wait();
      if (!status || status->signal != SIGQUIT) return 3;
    }
    return terminal_signals_handler_of(SIGINT) == SIG_IGN ? 0 : 4;
  });
  EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace brv::platform
