// Hostile answers and a hostile start, through the built program: upload
// IDs that would change the path they are put into, a project file link
// that a new worker could not be recorded through, and standard
// descriptors closed at start-up.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/workers/deploy/workers_deploy_e2e.h"
#include "support/process.h"

namespace brv::testing::hostile_answers_test {
namespace {

namespace fs = std::filesystem;

class HostileAnswersTest : public WorkersDeployE2eTest {
protected:
  HostileAnswersTest() {
    options_.env.push_back({"BRIVEL_API_BASE_URL", server_.base_url()});
    options_.env.push_back({"BRIVEL_API_VERSION", "2026-03-11"});
  }
};

TEST_F(HostileAnswersTest, AnUploadIdThatIsNoPathSegmentIsRefused) {
  for (const std::string id : {"", ".", ".."}) {
    server_.clear_log();
    server_.route("POST", "/v1/file_uploads", FakeResponse::json(200, R"({"id":")" + id + R"("})"));
    BrvRunOptions options = options_;
    options.stdin_text = std::string(300'000, 'x');  // more than one part: sent part by part
    auto out = run({"files", "create"}, options);
    EXPECT_EQ(out.exit_code, 1) << "\"" << id << "\": " << out.err;
    EXPECT_NE(out.err.find("error: Failed to parse the create file upload response"), std::string::npos)
        << "\"" << id << "\": " << out.err;
    EXPECT_EQ(server_.request_count(), 1u) << "\"" << id << "\": nothing is sent after the refused answer";
  }
}

TEST_F(HostileAnswersTest, ADanglingProjectFileLinkIsRefusedBeforeAWorkerIsCreated) {
  fs::create_symlink("../made-workers.json", project_file());
  auto out = run({"workers", "deploy", "--name", "n", "--plain"});
  EXPECT_EQ(out.exit_code, 1) << out.err;
  EXPECT_NE(out.err.find("error: Failed to write " + project_file().string() + "\n  hint: " +
                         project_file().string() + " is a symbolic link that leads to no file"),
            std::string::npos)
      << out.err;
  EXPECT_EQ(server_.request_count(), 0u);
  EXPECT_FALSE(fs::exists(sandbox_.root() / "made-workers.json"));

  // A project that names its worker is updated through the link as before.
  write_file(sandbox_.root() / "made-workers.json", project_json("prod", kWorkerId));
  auto update = run({"workers", "deploy", "--plain"});
  EXPECT_EQ(update.exit_code, 0) << update.err;
  EXPECT_TRUE(server_.requests_to(kCreatePath).empty());
}

// Started with standard input and output closed, the program holds both on
// /dev/null while it works, so no socket or file it opens takes their number
// (and its output never goes into one).
TEST_F(HostileAnswersTest, ClosedStandardDescriptorsAreHeldOnDevNull) {
  server_.route("GET", "/v1/users/me", FakeResponse::json(200, R"({"id":"u1"})").after(std::chrono::seconds(60)));
  BackgroundProcess child({"/bin/sh", "-c", "echo $$; exec \"$0\" \"$@\" <&- >&-", brv_binary(), "whoami"},
                         sandbox_.environment(options_));
  ASSERT_TRUE(child.started()) << child.error();
  const std::optional<std::string> pid = child.read_line();
  ASSERT_TRUE(pid);
  ASSERT_TRUE(server_.wait_for_requests(1, std::chrono::seconds(30)));
  // The request is out and its answer awaited: the sockets are open now.
  for (int fd : {0, 1}) {
    std::error_code ec;
    const fs::path target = fs::read_symlink("/proc/" + *pid + "/fd/" + std::to_string(fd), ec);
    EXPECT_FALSE(ec) << fd << ": " << ec.message();
    EXPECT_EQ(target, "/dev/null") << fd;
  }
}

}  // namespace
}  // namespace brv::testing::hostile_answers_test
