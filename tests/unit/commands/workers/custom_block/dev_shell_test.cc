/*
 * Tests the helpers that start the custom block dev tool through npx or pnpm. They cover how the
 * argument words are laid out for each package manager and how they are joined into one display
 * line. run_dev_shell is tested for finding the runner on PATH, falling back to a ".cmd" name, and
 * reporting a missing runner with an install hint. hand_on_exit_status is tested for turning the
 * child's status into the command's result.
 */
#include "commands/workers/custom_block/dev_shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "config/env.h"
#include "support/fake_programs.h"
#include "support/temp_dir.h"

namespace brv::commands::workers::custom_block {
namespace {

using package_manager::PackageManagerKind;
using DevShellWords = std::vector<std::string>;

// Every launch runs this package, and the expected word lists contain it exactly as written.
constexpr const char* kPackage = "@duzidave/ruzuvu-zideri-ved-eduzu";

TEST(DevShellArgsTest, Layouts) {
  struct Case {
    const char* name;
    PackageManagerKind kind;
    dev::Args options;
    DevShellWords expected;
  };
  // npm goes through npx with --yes, and pnpm goes through dlx. --port comes before --json, and
  // ports 0 and 65535 are passed exactly as given.
  const std::vector<Case> cases = {
      {"npm_bare", PackageManagerKind::Npm, {}, {"--yes", kPackage}},
      {"pnpm_bare", PackageManagerKind::Pnpm, {}, {"dlx", kPackage}},
      {"json_without_port", PackageManagerKind::Npm, {.json = true}, {"--yes", kPackage, "--json"}},
      {"port_zero", PackageManagerKind::Npm, {.port = 0}, {"--yes", kPackage, "--port", "0"}},
      {"port_max_and_json", PackageManagerKind::Pnpm, {.port = 65535, .json = true},
       {"dlx", kPackage, "--port", "65535", "--json"}},
      // Passthrough words come last, as they are, even when they look like options.
      {"passthrough", PackageManagerKind::Npm,
       {.port = 3000, .passthrough = {"--port", "-v", "a b", "--", "\xff"}},
       {"--yes", kPackage, "--port", "3000", "--port", "-v", "a b", "--", "\xff"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dev_shell_args(c.kind, c.options), c.expected);
  }
  // The convert layout is the same prefix followed by the single word "convert".
  EXPECT_EQ(convert_command_args(PackageManagerKind::Npm), (DevShellWords{"--yes", kPackage, "convert"}));
  EXPECT_EQ(convert_command_args(PackageManagerKind::Pnpm), (DevShellWords{"dlx", kPackage, "convert"}));
  EXPECT_EQ(dev_shell_program(PackageManagerKind::Npm), "npx");
  EXPECT_EQ(dev_shell_program(PackageManagerKind::Pnpm), "pnpm");
}

TEST(DevShellCommandLineTest, JoinsWithoutQuotingAndReplacesInvalidBytes) {
  // An empty list and a single empty word both give "". Words are joined with single spaces and no
  // quoting. The byte 0xFF becomes the replacement character U+FFFD, encoded EF BF BD.
  EXPECT_EQ(dev_shell_command_line({}), "");
  EXPECT_EQ(dev_shell_command_line({""}), "");
  EXPECT_EQ(dev_shell_command_line({"--yes", kPackage, "a b", "x\xffy"}),
            std::string("--yes ") + kPackage + " a b x\xEF\xBF\xBDy");
}

class DevShellStartTest : public ::testing::Test {
protected:
  DevShellLaunch launch() const {
    DevShellLaunch l;
    l.program = "npx";
    l.args = {"--yes", kPackage};
    l.dir = dir_.path();
    return l;
  }

  brv::testing::FakePrograms fakes_;
  brv::testing::TempDir dir_;
  // PATH holds only the fake-program directory, so a runner is found only when a test adds it to
  // fakes_.
  config::MapEnv env_{{"PATH", fakes_.bin_dir().string()}};
};

TEST_F(DevShellStartTest, TheCmdNameIsTriedWhenThePlainOneIsMissing) {
  // Only "npx.cmd" exists, so it is found after plain "npx" is missing. Its exit code 4 comes back
  // inside a successful status, not as an error.
  fakes_.add("npx.cmd", brv::testing::FakeBehavior().exits(4));
  auto status = run_dev_shell(launch(), env_);
  ASSERT_TRUE(status) << status.error().message();
  EXPECT_EQ(status->code, 4);
  ASSERT_EQ(fakes_.calls("npx.cmd").size(), 1u);
  EXPECT_EQ(fakes_.calls("npx.cmd")[0].argv, (DevShellWords{"--yes", kPackage}));

  // A non-zero status becomes a child-exit error that keeps code 4, while a default ExitStatus
  // passes.
  auto handed_on = hand_on_exit_status(*status);
  ASSERT_FALSE(handed_on);
  EXPECT_TRUE(error::is_child_exit(handed_on.error()));
  EXPECT_EQ(error::exit_code(handed_on.error()), 4);
  EXPECT_TRUE(hand_on_exit_status(platform::ExitStatus{}));
}

TEST_F(DevShellStartTest, NeitherNameGivesTheInstallHint) {
  // With neither name on PATH, the error has exit code 1 and a hint naming how to install that
  // particular runner.
  auto npx = run_dev_shell(launch(), env_);
  ASSERT_FALSE(npx);
  EXPECT_EQ(npx.error().message(), "Could not find npx.");
  EXPECT_EQ(npx.error().hint(), "Install Node.js (which provides npx): https://nodejs.org/");
  EXPECT_EQ(error::exit_code(npx.error()), 1);

  DevShellLaunch pnpm = launch();
  pnpm.program = "pnpm";
  auto missing = run_dev_shell(pnpm, env_);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "Could not find pnpm.");
  EXPECT_EQ(missing.error().hint(), "Install pnpm: https://pnpm.io/installation");
}

TEST_F(DevShellStartTest, AnotherStartFailureIsNotRetried) {
  // A runner that cannot be executed is not a missing one.
  brv::testing::write_file(fakes_.bin_dir() / "npx", "#!/bin/sh\nexit 0\n");
  ::chmod((fakes_.bin_dir() / "npx").c_str(), 0644);
  // A non-executable "npx" fails to start, which is an Io error, not a missing program, so the
  // ".cmd" fallback is never called.
  fakes_.add("npx.cmd");
  auto status = run_dev_shell(launch(), env_);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message(), "Failed to run npx");
  EXPECT_TRUE(status.error().is(CliError::Kind::Io));
  EXPECT_TRUE(fakes_.calls("npx.cmd").empty());
}

}  // namespace
}  // namespace brv::commands::workers::custom_block
