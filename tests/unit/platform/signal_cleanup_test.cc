#include "platform/signal_cleanup.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "platform/temp_directory.h"
#include "support/child_wait.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace brv::platform {
namespace {

namespace fs = std::filesystem;

// A signal that comes while the cleanup signals are held, to the holding
// thread or to another one, waits: the step under the hold runs to its end,
// and then the signal removes what is registered and ends the process.
TEST(CleanupSignalsHeldTest, ASignalWaitsForTheHeldStepThenCleansUpAndEndsTheRun) {
  testing::keep_core_dumps_off();
  for (const bool other_thread : {false, true}) {
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
      SCOPED_TRACE(std::string(strsignal(sig)) + (other_thread ? ", to another thread" : ", to this thread"));
      testing::TempDir dir;
      const fs::path step_done = dir.path() / "step-done";
      const int status = testing::run_in_child([&] {
        auto made = TempDirectory::create(dir.path(), ".stage-");
        if (!made) return 10;
        testing::write_file(made->path() / "content" / "file", "x");
        std::atomic<bool> delivered{false};
        {
          const CleanupSignalsHeld held;
          if (other_thread) {
            // A thread that takes the signals (started before the hold,
            // say): a new one starts with the holding thread's mask.
            std::thread other([&] {
              sigset_t set;
              sigemptyset(&set);
              sigaddset(&set, sig);
              ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
              ::pthread_kill(::pthread_self(), sig);
              delivered = true;
            });
            other.join();
            if (!delivered) return 12;
          } else {
            ::raise(sig);
          }
          testing::write_file(step_done, "done");
        }
        return 11;  // not reached: the signal ends the process
      });
      EXPECT_EQ(status, 128 + sig);
      EXPECT_EQ(testing::read_file(step_done), "done");
      std::vector<std::string> left;
      for (const auto& entry : fs::directory_iterator(dir.path())) left.push_back(entry.path().filename().string());
      EXPECT_EQ(left, std::vector<std::string>{"step-done"});
    }
  }
}

}  // namespace
}  // namespace brv::platform
