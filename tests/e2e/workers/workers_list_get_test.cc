// `brv workers list` and `brv workers get` against the fake service: the
// request, the three output forms, the empty workspace, the worker-ID
// checks and the error statuses.
#include <gtest/gtest.h>

#include "e2e/workers/workers_e2e.h"

namespace brv::testing {
namespace {

// Both commands POST to these paths on the fake service.
constexpr const char* kListPath = "/api/v3/workersListWorkers";
constexpr const char* kGetPath = "/api/v3/workersGetWorker";

// serve_workers puts the comma-joined worker records into a {"workers":[...]} reply. An empty
// string serves an empty list.
class WorkersListE2eTest : public WorkersE2eTest {
protected:
  void serve_workers(const std::string& items) {
    server_.route("POST", kListPath, FakeResponse::json(200, R"({"workers":[)" + items + "]}"));
  }
};

// Plain output is one tab-separated line per worker: ID, name, created, updated, updated by. The
// second worker has no updater name, so "-" stands in its place.
TEST_F(WorkersListE2eTest, PlainLinesAndTheRequest) {
  serve_workers(worker_json(kWorkerId, "alpha", "Ada") + "," + worker_json(kOtherWorkerId, "beta"));
  auto out = run({"workers", "list", "--plain"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.out, std::string(kWorkerId) + "\talpha\t2024-05-01T10:00:00Z\t2024-05-02T11:30:00+02:00\tAda\n" +
                         kOtherWorkerId + "\tbeta\t2024-05-01T10:00:00Z\t2024-05-02T11:30:00+02:00\t-\n");
  EXPECT_EQ(out.err, "");
  auto sent = server_.requests_to(kListPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "POST");
  // The list request sends an empty JSON object as its body.
  EXPECT_EQ(sent[0].body, "{}");
  EXPECT_EQ(sent[0].header("authorization"), "Bearer tok-1");
  // The request count shows the list was fetched in a single request.
  EXPECT_EQ(server_.request_count(), 1u);
}

// "ls" is accepted as well. With stdout not a terminal and no format flag, plain output is used,
// and an empty updater name also prints as "-".
TEST_F(WorkersListE2eTest, RedirectedOutputWithoutFlagsIsPlain) {
  serve_workers(worker_json(kWorkerId, "alpha", ""));
  auto out = run({"workers", "ls"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.out, std::string(kWorkerId) + "\talpha\t2024-05-01T10:00:00Z\t2024-05-02T11:30:00+02:00\t-\n");
}

// JSON output keeps the service's order (zeta before alpha) and each record's fields as received:
// an empty updatedByName stays "", and an absent one stays absent.
TEST_F(WorkersListE2eTest, JsonKeepsTheRecordsAndTheServiceOrder) {
  serve_workers(worker_json(kOtherWorkerId, "zeta", "") + "," + worker_json(kWorkerId, "alpha"));
  auto out = run({"workers", "list", "--json"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.out, std::string("[\n  {\n    \"workerId\": \"") + kOtherWorkerId +
                         "\",\n    \"name\": \"zeta\",\n    \"spaceId\": \"ws-1\",\n"
                         "    \"createdAt\": \"2024-05-01T10:00:00Z\",\n"
                         "    \"updatedAt\": \"2024-05-02T11:30:00+02:00\",\n    \"updatedByName\": \"\"\n  },\n"
                         "  {\n    \"workerId\": \"" + kWorkerId +
                         "\",\n    \"name\": \"alpha\",\n    \"spaceId\": \"ws-1\",\n"
                         "    \"createdAt\": \"2024-05-01T10:00:00Z\",\n"
                         "    \"updatedAt\": \"2024-05-02T11:30:00+02:00\"\n  }\n]\n");
}

// An empty list prints [] as JSON and nothing at all as plain text. Only the terminal form prints
// a message.
TEST_F(WorkersListE2eTest, EmptyWorkspaceInEachForm) {
  serve_workers("");
  auto json = run({"workers", "list", "--json"});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  EXPECT_EQ(json.out, "[]\n");
  auto plain = run({"workers", "list", "--plain"});
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  EXPECT_EQ(plain.out, "");
  EXPECT_EQ(plain.err, "");

  // On a pseudo-terminal the default is the table form, and line ends come back as \r\n.
  auto pty = sandbox_.start_pty({"workers", "list"}, options_);
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  EXPECT_EQ(pty->output(), "No workers found in this workspace.\r\n");
}

TEST_F(WorkersListE2eTest, TablePadsMultiByteNamesByCharacters) {
  // "Café ☕" is 9 bytes and 6 characters: the NAME column is 9 wide and
  // every name is filled up to 9 characters.
  serve_workers(worker_json("abc", "Caf\u00e9 \u2615", "Ada") + "," + worker_json("x", "b"));
  auto pty = sandbox_.start_pty({"workers", "list"}, options_);
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  // Each column is as wide as its widest value plus two spaces. ID: "abc" is 3, giving 5. NAME: 9
  // + 2 gives 11, so "Café ☕" at 6 characters gets 5 spaces and "b" gets 10.
  EXPECT_EQ(pty->output(),
            "ID   NAME       CREATED               UPDATED                    UPDATED BY\r\n"
            "abc  Caf\u00e9 \u2615     2024-05-01T10:00:00Z  2024-05-02T11:30:00+02:00  Ada\r\n"
            "x    b          2024-05-01T10:00:00Z  2024-05-02T11:30:00+02:00  -\r\n");
}

TEST_F(WorkersListE2eTest, ServerTextCannotEscapeACellOrARow) {
  // The name holds an escape sequence, a tab and a newline, and the updater ends in a bell
  // character.
  serve_workers(worker_json(kWorkerId, R"(a\u001b[2J\tb\nc)", R"(x\u0007)"));
  auto out = run({"workers", "list", "--plain"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  // The whole escape sequence is dropped, the tab and the newline each become a space, and the
  // bell is removed. No cell can add a column or a line.
  EXPECT_EQ(out.out, std::string(kWorkerId) + "\ta b c\t2024-05-01T10:00:00Z\t2024-05-02T11:30:00+02:00\tx\n");
}

TEST_F(WorkersListE2eTest, ErrorStatuses) {
  // A 401 maps to exit 4, the same code as signed-out, with nothing on stdout.
  server_.route("POST", kListPath, FakeResponse::json(401, R"({"message":"bad token"})"));
  auto unauthorized = run({"workers", "list"});
  EXPECT_EQ(unauthorized.exit_code, 4);
  EXPECT_EQ(unauthorized.out, "");

  // A 500 maps to exit 5, even with --json, and nothing goes to stdout.
  server_.route("POST", kListPath, FakeResponse::json(500, R"({"message":"boom"})"));
  auto failed = run({"workers", "list", "--json"});
  EXPECT_EQ(failed.exit_code, 5);
  EXPECT_EQ(failed.out, "");
  EXPECT_EQ(failed.err.rfind("error: Failed to list workers", 0), 0u) << failed.err;

  // A 200 whose record lacks the other fields cannot be decoded. That is also exit 5, with a parse
  // error.
  server_.route("POST", kListPath, FakeResponse::json(200, R"({"workers":[{"workerId":"a","name":"b"}]})"));
  auto undecodable = run({"workers", "list", "--plain"});
  EXPECT_EQ(undecodable.exit_code, 5);
  EXPECT_EQ(undecodable.out, "");
  EXPECT_EQ(undecodable.err.rfind("error: Failed to parse list workers response", 0), 0u) << undecodable.err;
}

TEST_F(WorkersListE2eTest, WithoutCredentialsNoRequestIsMade) {
  // With no workspace chosen, the run stops with exit 4 before any request.
  auto out = run({"workers", "list"}, without("BRIVEL_WORKSPACE_ID"));
  EXPECT_EQ(out.exit_code, 4);
  EXPECT_EQ(out.err.rfind("error: No workspace selected.", 0), 0u) << out.err;
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(WorkersListE2eTest, JsonAndPlainTogetherAreAUsageError) {
  // --json and --plain together are refused as a usage error before anything is sent.
  auto out = run({"workers", "list", "--json", "--plain"});
  EXPECT_EQ(out.exit_code, 2);
  EXPECT_EQ(server_.request_count(), 0u);
}

// Every get test starts with the get path answering for kWorkerId named alpha. NotFound routes the
// path again to answer 404 instead.
class WorkersGetE2eTest : public WorkersE2eTest {
protected:
  WorkersGetE2eTest() {
    server_.route("POST", kGetPath,
                  FakeResponse::json(200, R"({"worker":)" + worker_json(kWorkerId, "alpha") + "}"));
  }
};

// No argument and no workers.json gives exit 5. The worker ID is checked before credentials, since
// the token is also missing here, yet the message is about the ID.
TEST_F(WorkersGetE2eTest, WithoutAnIdOrProjectFileNothingIsAsked) {
  auto out = run({"workers", "get"}, without("BRIVEL_API_TOKEN"));
  EXPECT_EQ(out.exit_code, 5);
  EXPECT_EQ(out.err,
            "error: No worker ID found. Provide a worker ID or run from a directory with workers.json.\n"
            "  hint: Run `brv workers deploy` first, or pass a worker ID explicitly.\n");
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(WorkersGetE2eTest, InvalidStoredOrGivenIds) {
  // The stored ID is not a UUID, so it is refused with exit 1 and the message quotes it.
  write_project(R"({"version":"1","environment":"prod","workerId":"xyz"})");
  auto stored = run({"workers", "get"});
  EXPECT_EQ(stored.exit_code, 1);
  EXPECT_EQ(stored.err.rfind("error: Invalid worker ID in workers.json `xyz`. Expected a UUID.\n", 0), 0u)
      << stored.err;

  // A given name that is not a UUID is refused too. Only a non-zero exit is required here.
  auto named = run({"workers", "get", "my-worker"});
  EXPECT_NE(named.exit_code, 0);
  EXPECT_NE(named.err.find("Invalid worker ID `my-worker`. Expected a UUID."), std::string::npos) << named.err;
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(WorkersGetE2eTest, StoredIdFormsAndRequest) {
  write_project(project_json("prod", kWorkerId));
  auto plain = run({"workers", "get"});
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  // Plain get output is one tab-separated line, which also includes the space ID. The record has
  // no updater name, so "-" is printed.
  EXPECT_EQ(plain.out, std::string(kWorkerId) +
                           "\talpha\tws-1\t2024-05-01T10:00:00Z\t2024-05-02T11:30:00+02:00\t-\n");
  auto sent = server_.requests_to(kGetPath);
  ASSERT_EQ(sent.size(), 1u);
  // The get request body carries only the worker ID.
  EXPECT_EQ(sent[0].body, std::string(R"({"workerId":")") + kWorkerId + "\"}");

  auto json = run({"workers", "get", kWorkerId, "--json"});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  EXPECT_EQ(json.out.rfind(std::string("{\n  \"workerId\": \"") + kWorkerId + "\",\n", 0), 0u) << json.out;
  // The served record has no updater name, and the JSON form leaves the field out rather than
  // printing it empty.
  EXPECT_EQ(json.out.find("updatedByName"), std::string::npos);

  auto pty = sandbox_.start_pty({"workers", "get"}, options_);
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  // On a terminal, each field is a labelled line, and labels are padded to 13 characters: "Updated
  // by" is 10 plus 3 spaces.
  EXPECT_EQ(pty->output(), std::string("ID           ") + kWorkerId +
                               "\r\n"
                               "Name         alpha\r\n"
                               "Space ID     ws-1\r\n"
                               "Created at   2024-05-01T10:00:00Z\r\n"
                               "Updated at   2024-05-02T11:30:00+02:00\r\n"
                               "Updated by   -\r\n");
}

TEST_F(WorkersGetE2eTest, NotFound) {
  // The default route is replaced so that get answers 404, which maps to exit 5 with nothing on
  // stdout.
  server_.route("POST", kGetPath, FakeResponse::json(404, R"({"message":"no such worker"})"));
  auto out = run({"workers", "get", kWorkerId});
  EXPECT_EQ(out.exit_code, 5);
  EXPECT_EQ(out.out, "");
  EXPECT_EQ(out.err.rfind("error: Failed to get worker", 0), 0u) << out.err;
}

}  // namespace
}  // namespace brv::testing
