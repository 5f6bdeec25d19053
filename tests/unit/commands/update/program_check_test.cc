/*
 * Tests check_new_program, which runs a candidate program with --version under a time limit and
 * turns each way it can fail into a User error. Each case writes a script or plain text into a
 * fresh directory with a chosen mode and checks the exact message.
 */
#include "commands/update/program_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace brv::commands::update {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct ProgramCase {
  std::string name;
  std::string content;
  fs::perms mode;
  // An empty error means the check must pass.
  std::string error;  // empty: the check passes
};

TEST(CheckNewProgramTest, OnlyAProgramThatAnswersVersionPasses) {
  const std::vector<ProgramCase> cases = {
      {"answers", "#!/bin/sh\n[ \"$1\" = --version ] && echo brv 9\n", fs::perms(0755), ""},
      {"empty", "", fs::perms(0755), "Downloaded brv binary is empty; brv was not updated"},
      {"fails", "#!/bin/sh\nexit 3\n", fs::perms(0755),
       "Downloaded brv binary failed `brv --version` (exit code 3); brv was not updated"},
      {"killed", "#!/bin/sh\nkill -9 $$\n", fs::perms(0755),
       "Downloaded brv binary failed `brv --version` (exit code 137); brv was not updated"},
      {"not a program", "text that no loader takes\n", fs::perms(0755),
       "Downloaded brv binary could not be started; brv was not updated"},
      {"not executable", "#!/bin/sh\nexit 0\n", fs::perms(0644),
       "Downloaded brv binary could not be started; brv was not updated"},
      {"hangs", "#!/bin/sh\nexec sleep 30\n", fs::perms(0755),
       "Downloaded brv binary did not answer `brv --version` within 1 seconds; brv was not updated"},
  };
  // The "killed" case reports 137, that is 128 plus signal 9, as its exit code. A 0644 file and
  // text no loader accepts give the same "could not be started" message.
  for (const ProgramCase& c : cases) {
    SCOPED_TRACE(c.name);
    brv::testing::TempDir dir;
    const fs::path program = dir / "brv";
    brv::testing::write_file(program, c.content);
    fs::permissions(program, c.mode);
    const auto started = std::chrono::steady_clock::now();
    // A 1 second limit; the message for the hanging case repeats this number.
    Status status = check_new_program(program, 1s);
    // Shows that the check stops waiting at its limit instead of waiting 30 seconds for the sleep.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
    if (c.error.empty()) {
      EXPECT_TRUE(status.ok()) << status.error().message();
      continue;
    }
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().kind(), CliError::Kind::User);
    EXPECT_EQ(status.error().message(), c.error);
  }
}

// A relative path is run as a path, never looked up on PATH.
TEST(CheckNewProgramTest, ARelativeNameIsNotLookedUp) {
  // Uses the default time limit. The bare name is treated as a path relative to the working
  // directory.
  EXPECT_FALSE(check_new_program("sh").ok());
}

}  // namespace
}  // namespace brv::commands::update
