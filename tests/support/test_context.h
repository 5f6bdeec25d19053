#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "commands/context.h"
#include "config/credentials.h"
#include "config/env.h"
#include "platform/clock.h"
#include "support/memory_credential_store.h"
#include "support/temp_dir.h"

namespace brv::testing {

// A run's context for tests: a memory environment (BRIVEL_HOME already set
// to a fresh directory), standard streams captured in temp files, fixed
// terminal facts, a fake clock and an in-memory credential store. Nothing of
// the process (its variables, its standard streams) is read or changed.
//
//   TestContext t({.stdout_tty = true, .run = {.verbose = true}});
//   t.env().set("BRIVEL_API_TOKEN", "tok");
//   ASSERT_TRUE(whoami::run(t.ctx(), args));
//   EXPECT_EQ(t.out(), "...");
class TestContext {
public:
  struct Options {
    bool stdin_tty = false;
    bool stdout_tty = false;
    bool stderr_tty = false;
    commands::RunOptions run = {};
    // Keep tokens where the configuration says (auth.json with
    // BRIVEL_KEYRING=0, else the Secret Service) instead of in memory.
    bool saved_token_store = false;
    std::string command_path = "brv";
  };

  TestContext();
  explicit TestContext(Options options);
  ~TestContext();
  TestContext(const TestContext&) = delete;
  TestContext& operator=(const TestContext&) = delete;

  commands::Context& ctx() { return *context_; }
  // Replaces the context by a new one over the same host (environment,
  // streams, clock, store) with other run options: the next run of a test.
  commands::Context& next_run(commands::RunOptions run, std::string command_path = "brv");
  const commands::Host& host() const { return host_; }
  config::MapEnv& env() { return env_; }
  platform::FakeClock& clock() { return clock_; }
  // The in-memory store (used unless Options::saved_token_store).
  MemoryCredentialStore& tokens() { return memory_tokens_; }
  // The store the context hands out.
  platform::CredentialStore& credentials() { return host_.credentials; }
  // The directory BRIVEL_HOME names.
  const std::filesystem::path& home() const { return home_; }

  // What standard input holds from now on (read from its start).
  void set_stdin(const std::string& text);
  // What standard output and standard error received so far.
  std::string out() const;
  std::string err() const;

private:
  TempDir dir_;
  std::filesystem::path home_;
  config::MapEnv env_;
  platform::FakeClock clock_;
  MemoryCredentialStore memory_tokens_;
  config::SavedTokenStore saved_tokens_;
  std::unique_ptr<platform::TerminalProbe> terminals_;
  int stdin_fd_ = -1;
  std::FILE* stdout_file_ = nullptr;
  int stderr_fd_ = -1;
  commands::Host host_;
  std::unique_ptr<commands::Context> context_;
};

}  // namespace brv::testing
