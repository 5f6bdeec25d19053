// `brv experiments enable|disable` through the built program.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include "support/brv_runner.h"

namespace brv::testing {
namespace {

namespace fs = std::filesystem;

// Seconds and nanoseconds combined, so a rewrite within the same second still changes the value.
long long mtime_ns(const fs::path& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

void set_old_mtime(const fs::path& path) {
  // Sets both access and modification time to a fixed past moment; a rewrite would move the
  // modification time to now, so an unchanged value proves nothing was written.
  struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

TEST(ExperimentsE2eTest, EnableWritesOnceAndOpensTheGroup) {
  BrvSandbox sandbox;
  const fs::path config = sandbox.brivel_home() / "config.json";
  ProcessResult first = sandbox.run({"experiments", "enable", "apps"});
  EXPECT_EQ(first.exit_code, 0) << first.err;
  EXPECT_EQ(first.out, "");
  EXPECT_EQ(first.err, "\xE2\x9C\x94 Experiment \"apps\" enabled\n");
  // The first enable creates the whole file: version, an empty defaultWorkspaceIds and the
  // experiments list, with no trailing newline.
  EXPECT_EQ(read_file(config),
            "{\n  \"version\": \"1\",\n  \"defaultWorkspaceIds\": {},\n  \"experiments\": [\n    \"apps\"\n  ]\n}");

  set_old_mtime(config);
  const long long before = mtime_ns(config);
  // Enabling again prints the same message but leaves the file untouched.
  ProcessResult second = sandbox.run({"experiments", "enable", "apps"});
  EXPECT_EQ(second.exit_code, 0);
  EXPECT_EQ(second.err, first.err);
  EXPECT_EQ(mtime_ns(config), before);

  // The next run sees the group.
  EXPECT_EQ(sandbox.run({"apps", "--help"}).exit_code, 0);
  // The group now shows in top-level help.
  EXPECT_NE(sandbox.run({"--help"}).out.find("\n  apps "), std::string::npos);

  ProcessResult off = sandbox.run({"experiments", "disable", "apps"});
  EXPECT_EQ(off.exit_code, 0);
  EXPECT_EQ(off.err, "\xE2\x9C\x94 Experiment \"apps\" disabled\n");
  // Disabling the last experiment drops the experiments key entirely, and `apps` becomes an
  // unknown command again, exiting 2.
  EXPECT_EQ(read_file(config), "{\n  \"version\": \"1\",\n  \"defaultWorkspaceIds\": {}\n}");
  EXPECT_EQ(sandbox.run({"apps", "--help"}).exit_code, 2);
}

TEST(ExperimentsE2eTest, UnknownNameFailsAndCreatesNothing) {
  BrvSandbox sandbox;
  for (const char* sub : {"enable", "disable"}) {
    // Names are case-sensitive, so "Apps" is rejected.
    ProcessResult result = sandbox.run({"experiments", sub, "Apps"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err,
              "error: Unknown experiment: Apps\n"
              "  hint: Known experiments: apps, skills, agent-tools, ravo\n");
    // A rejected name leaves the home directory empty, with no config.json created.
    EXPECT_TRUE(fs::is_empty(sandbox.brivel_home())) << sub;
  }
}

TEST(ExperimentsE2eTest, VariableDoesNotChangeWhatTheCommandWrites) {
  BrvRunOptions options;
  // An unknown name in the variable neither blocks the command nor changes what it writes.
  options.env = {{"BRIVEL_CLI_EXPERIMENTS", "bogus"}};
  BrvSandbox sandbox;
  ProcessResult result = sandbox.run({"experiments", "enable", "ravo"}, options);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_NE(read_file(sandbox.brivel_home() / "config.json").find("\"ravo\""), std::string::npos);
}

TEST(ExperimentsE2eTest, BrokenConfigStopsTheCommand) {
  BrvSandbox sandbox;
  write_file(sandbox.brivel_home() / "config.json", "{ broken");
  // `-v` adds the "caused by" line after the parse error.
  ProcessResult result = sandbox.run({"-v", "experiments", "enable", "ravo"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err.rfind("error: Failed to parse config.json\n  caused by: ", 0), 0u) << result.err;
  // The broken file is left exactly as it was.
  EXPECT_EQ(read_file(sandbox.brivel_home() / "config.json"), "{ broken");
}

TEST(ExperimentsE2eTest, MissingSubcommandShowsHelp) {
  // Without a subcommand it exits 2 and prints help on stderr.
  ProcessResult result = run_brv({"experiments"});
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(result.err.rfind("Manage experimental features\n", 0), 0u) << result.err;
}

}  // namespace
}  // namespace brv::testing
