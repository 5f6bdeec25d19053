// The project file a new worker is named in, around the create request:
// what a local build changes in the file's place is found before the
// create, and a write that still fails after it names the project file and
// the system's reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/workers/deploy/workers_deploy_e2e.h"
#include "support/fake_programs.h"

namespace brv::testing {
namespace {

namespace fs = std::filesystem;

class WorkersDeployProjectFileTest : public WorkersDeployE2eTest {
protected:
  WorkersDeployProjectFileTest() {
    fs::create_directories(sandbox_.root() / "tmp");
    options_.env.push_back({"TMPDIR", (sandbox_.root() / "tmp").string()});
  }
};

// The place is tried before the build and again after it: a build (or the
// production install) that leaves no place to write the file at stops the
// deploy with the write's own error, and no worker is created that nothing
// would name.
TEST_F(WorkersDeployProjectFileTest, ABuildThatSpoilsTheFilesPlaceStopsTheDeployBeforeTheCreate) {
  const std::string default_file = project_file().string();
  struct Case {
    std::string name;
    std::string config_file;  // BRIVEL_WORKERS_CONFIG_FILE; empty: workers.json here
    std::string build_step;   // what the fake build does besides making dist
    std::string error;
  } cases[] = {
      {"the folder removed", "proj/p.json", "/usr/bin/rm -r proj",
       "error: Failed to write proj/p.json\n  caused by: No such file or directory (os error 2)\n"},
      {"a directory in the file's place", "", "/usr/bin/mkdir workers.json",
       "error: Failed to write " + default_file + "\n  caused by: Is a directory (os error 21)\n"},
      {"a link to nothing in the file's place", "", "/usr/bin/ln -s gone/workers.json workers.json",
       "error: Failed to write " + default_file + "\n  hint: " + default_file +
           " is a symbolic link that leads to no file; refusing to create a file through it\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directories(sandbox_.work() / "proj");
    FakePrograms fakes;
    fakes.add_script("npm", "case \"$*\" in *build*) /usr/bin/mkdir -p dist && printf x > dist/index.js && " +
                                c.build_step + " ;; esac\n");
    BrvRunOptions options = options_;
    options.path_prepend.push_back(fakes.bin_dir());
    if (!c.config_file.empty()) options.env.push_back({"BRIVEL_WORKERS_CONFIG_FILE", c.config_file});
    server_.clear_log();

    const ProcessResult out = run({"workers", "deploy", "--local-build", "--name", "n"}, options);
    EXPECT_EQ(out.exit_code, 1) << out.err;
    // After the workspace line, so not from the try before the build.
    EXPECT_TRUE(out.err.ends_with("\n" + c.error)) << out.err;
    EXPECT_EQ(server_.request_count(), 0u);
    fs::remove_all(project_file());
    fs::remove_all(sandbox_.work() / "dist");
  }
}

// A write that fails part-way after the create (a file size limit standing
// in for a disk that fills up) names the project file and the system's
// reason beside the new worker's ID, never the temporary file the write
// made and removed.
TEST_F(WorkersDeployProjectFileTest, AWriteThatFailsPartWayAfterTheCreateNamesTheFileAndTheReason) {
  fs::create_directories(sandbox_.work() / "proj");
  BrvRunOptions options = options_;
  options.env.push_back({"BRIVEL_WORKERS_CONFIG_FILE", "proj/p.json"});
  ProcessOptions process;
  process.env = sandbox_.environment(options);
  process.cwd = sandbox_.work();
  // No regular file can grow past 0 bytes, and the limit's signal is
  // ignored, so the write itself fails with EFBIG.
  const ProcessResult out =
      run_process({"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 0; exec \"$0\" \"$@\"", brv_binary(), "workers",
                   "create", "--name", "n"},
                  process);
  EXPECT_EQ(out.exit_code, 1) << out.err;
  const std::string record =
      std::string(R"({"version":"1","environment":"prod","workspaceId":"ws-1","workerId":")") + kWorkerId + "\"}";
  EXPECT_EQ(out.err, std::string("error: Failed to write proj/p.json\n  hint: The worker ") + kWorkerId +
                         " was created, but proj/p.json does not name it. Save this line as proj/p.json so that "
                         "the next `brv workers deploy` updates the worker instead of creating another:\n  hint: " +
                         record + "\n  caused by: File too large (os error 27)\n");
  EXPECT_EQ(server_.requests_to(kCreatePath).size(), 1u);
  EXPECT_TRUE(fs::is_empty(sandbox_.work() / "proj"));
}

}  // namespace
}  // namespace brv::testing
