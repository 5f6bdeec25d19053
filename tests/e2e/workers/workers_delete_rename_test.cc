// `brv workers delete` and `brv workers rename` against the fake service.
#include <gtest/gtest.h>

#include "e2e/workers/workers_e2e.h"

namespace brv::testing {
namespace {

constexpr const char* kDeletePath = "/api/v3/workersDeleteWorker";
constexpr const char* kRenamePath = "/api/v3/workersRenameWorker";

class WorkersDeleteE2eTest : public WorkersE2eTest {
protected:
  // The delete route answers 200 with a body that is not JSON. The success tests still pass, so
  // delete does not decode the reply, and its JSON output only echoes the worker id it sent.
  WorkersDeleteE2eTest() { server_.route("POST", kDeletePath, FakeResponse::json(200, "not even json")); }
};

TEST_F(WorkersDeleteE2eTest, WithoutYesOrTerminalNothingIsDeleted) {
  auto out = run({"workers", "delete", kWorkerId});
  EXPECT_EQ(out.exit_code, 1);
  EXPECT_EQ(out.err,
            "error: Cannot confirm in a non-interactive environment.\n"
            "  hint: Use --yes to skip the confirmation prompt.\n");
  // No request reaches the fake service, so the refused confirmation stops the command before it
  // talks to the service.
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(WorkersDeleteE2eTest, CredentialsAreCheckedBeforeTheConfirmation) {
  // `without` drops the token variable from the run environment. Exit code 4 rather than the
  // confirmation's 1 shows that credentials are checked first.
  auto out = run({"workers", "delete", kWorkerId}, without("BRIVEL_API_TOKEN"));
  EXPECT_EQ(out.exit_code, 4);
  // rfind(prefix, 0) == 0 holds only when stderr starts with the message, so whatever follows it
  // is left unchecked.
  EXPECT_EQ(out.err.rfind("error: No auth token found for the current workspace.", 0), 0u) << out.err;
}

TEST_F(WorkersDeleteE2eTest, YesDeletesInEachForm) {
  // "rm" does the same as "delete", and --yes skips the question that would otherwise fail without
  // a terminal.
  auto json = run({"workers", "rm", kWorkerId, "--yes", "--json"});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  EXPECT_EQ(json.out, std::string("{\n  \"worker_id\": \"") + kWorkerId + "\"\n}\n");
  auto sent = server_.requests_to(kDeletePath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, std::string(R"({"workerId":")") + kWorkerId + "\"}");
  // The bearer token is the fixture's BRIVEL_API_TOKEN value, "tok-1".
  EXPECT_EQ(sent[0].header("authorization"), "Bearer tok-1");

  // The project file's worker, plain form; the file is kept.
  const std::string project = project_json("prod", kWorkerId);
  write_project(project);
  // No worker id is given, so the id comes from the project file written just above.
  auto plain = run({"workers", "delete", "--yes"});
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  EXPECT_EQ(plain.out, std::string(kWorkerId) + "\n");
  // Deleting the worker leaves workers.json byte for byte as it was.
  EXPECT_EQ(read_file(project_file()), project);
}

TEST_F(WorkersDeleteE2eTest, EnterDeclinesOnATerminal) {
  auto pty = sandbox_.start_pty({"workers", "delete", kWorkerId}, options_);
  ASSERT_TRUE(pty);
  ASSERT_TRUE(pty->wait_for(std::string("Delete worker ") + kWorkerId + "?")) << pty->output();
  // A bare carriage return takes the prompt's default, which declines. The run still exits 0, and
  // nothing is sent.
  pty->send("\r");
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  EXPECT_EQ(pty->output().find("Worker deleted"), std::string::npos) << pty->output();
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(WorkersDeleteE2eTest, YesAnswerDeletesOnATerminal) {
  auto pty = sandbox_.start_pty({"workers", "delete", kWorkerId}, options_);
  ASSERT_TRUE(pty);
  ASSERT_TRUE(pty->wait_for("Delete worker")) << pty->output();
  // A single "y" with no Enter is enough to answer the prompt.
  pty->send("y");
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  EXPECT_NE(pty->output().find("Worker deleted"), std::string::npos) << pty->output();
  EXPECT_EQ(server_.requests_to(kDeletePath).size(), 1u);
}

TEST_F(WorkersDeleteE2eTest, ErrorStatusNamesTheDelete) {
  // This route for the same path is the one in force here. Its exit code 5 differs from the 1 of a
  // refused confirmation and the 4 of missing credentials.
  server_.route("POST", kDeletePath, FakeResponse::json(404, R"({"message":"gone"})"));
  auto out = run({"workers", "delete", kWorkerId, "--yes"});
  EXPECT_EQ(out.exit_code, 5);
  EXPECT_EQ(out.err.rfind("error: Failed to delete worker", 0), 0u) << out.err;
}

class WorkersRenameE2eTest : public WorkersE2eTest {
protected:
  WorkersRenameE2eTest() {
    // The service answers with its own spelling of the name.
    server_.route("POST", kRenamePath,
                  FakeResponse::json(200, R"({"worker":)" + worker_json(kWorkerId, "Served Name", "Ada") + "}"));
  }
};

TEST_F(WorkersRenameE2eTest, PrintsTheNameTheServiceAnswered) {
  auto pty = sandbox_.start_pty({"workers", "rename", "typed name", "--worker-id", kWorkerId}, options_);
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  EXPECT_NE(pty->output().find("Worker renamed to 'Served Name'"), std::string::npos) << pty->output();
  auto sent = server_.requests_to(kRenamePath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, std::string(R"({"workerId":")") + kWorkerId + R"(","name":"typed name"})");
}

TEST_F(WorkersRenameE2eTest, PlainAndJsonForms) {
  write_project(project_json("prod", kWorkerId));
  // An empty name is not rejected and is sent as "". The worker id comes from the project file.
  auto plain = run({"workers", "rename", ""});
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  // Plain output is one tab-separated line: id, name, workspace, createdAt and updatedAt as the
  // service wrote them, without updatedByName.
  EXPECT_EQ(plain.out, std::string(kWorkerId) + "\tServed Name\tws-1\t2024-05-01T10:00:00Z\t2024-05-02T11:30:00+02:00\n");
  EXPECT_EQ(server_.requests_to(kRenamePath).at(0).body,
            std::string(R"({"workerId":")") + kWorkerId + R"(","name":""})");

  auto json = run({"workers", "rename", "x", "--json"});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  // JSON output keeps the service's camelCase keys, indented by two spaces, with workerId and name
  // first and updatedByName last.
  EXPECT_EQ(json.out.rfind(std::string("{\n  \"workerId\": \"") + kWorkerId + "\",\n  \"name\": \"Served Name\",", 0),
            0u)
      << json.out;
  EXPECT_NE(json.out.find("\"updatedByName\": \"Ada\"\n}\n"), std::string::npos) << json.out;
}

TEST_F(WorkersRenameE2eTest, UndecodableAnswer) {
  // An empty worker object cannot be decoded, which fails with exit code 5 just as an error status
  // does.
  server_.route("POST", kRenamePath, FakeResponse::json(200, R"({"worker":{}})"));
  auto out = run({"workers", "rename", "x", "--worker-id", kWorkerId});
  EXPECT_EQ(out.exit_code, 5);
  EXPECT_EQ(out.err.rfind("error: Failed to parse rename worker response", 0), 0u) << out.err;
}

}  // namespace
}  // namespace brv::testing
