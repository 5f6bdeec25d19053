// `brv workers availability` against the fake service.
#include <gtest/gtest.h>

#include "e2e/workers/workers_e2e.h"

namespace brv::testing::workers_availability_test {
namespace {

// Endpoint that the availability command posts to; each test routes its answer here and reads the
// logged requests back from it.
constexpr const char* kPath = "/api/v3/workersGetAvailability";

class WorkersAvailabilityE2eTest : public WorkersE2eTest {
protected:
  // Replaces the route for kPath with a 200 JSON answer carrying body, so each test chooses the
  // service's reply before it starts the command.
  void serve(const std::string& body) { server_.route("POST", kPath, FakeResponse::json(200, body)); }
};

// paused_by_brivel is an accepted value, so a paused workspace exits 0 and is shown like any other
// state.
TEST_F(WorkersAvailabilityE2eTest, PausedWorkspaceIsReportedNotAnError) {
  serve(R"({"membershipType":"member","workersAvailability":"paused_by_brivel","canCreateWorker":false,)"
        R"("customBlocksAvailability":"not_enabled"})");
  // On a pseudo-terminal the command prints the human layout: labels padded to one column, the
  // boolean as yes/no, and \r\n line endings from the terminal.
  auto pty = sandbox_.start_pty({"workers", "availability"}, options_);
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  EXPECT_EQ(pty->output(),
            "Workers availability        paused_by_brivel\r\n"
            "Can create Worker           no\r\n"
            "Custom blocks availability  not_enabled\r\n"
            "Membership type             member\r\n");

  // The command takes no arguments, so exactly one request goes out and its body is an empty JSON
  // object.
  auto sent = server_.requests_to(kPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, "{}");
  EXPECT_EQ(sent[0].header("authorization"), "Bearer tok-1");
}

// The service lists the keys in one order, but --json prints them in a fixed order with
// membershipType first.
TEST_F(WorkersAvailabilityE2eTest, JsonKeepsTheFieldOrder) {
  serve(R"({"customBlocksAvailability":"enabled","canCreateWorker":true,"workersAvailability":"enabled",)"
        R"("membershipType":"owner"})");
  auto out = run({"workers", "availability", "--json"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.out,
            "{\n  \"membershipType\": \"owner\",\n  \"workersAvailability\": \"enabled\",\n"
            "  \"canCreateWorker\": true,\n  \"customBlocksAvailability\": \"enabled\"\n}\n");
}

// "maybe" is not an accepted customBlocksAvailability value, so decoding the answer fails: exit
// code 5 and nothing on stdout.
TEST_F(WorkersAvailabilityE2eTest, AnUnknownValueIsAParseFailure) {
  serve(R"({"membershipType":"owner","workersAvailability":"enabled","canCreateWorker":true,)"
        R"("customBlocksAvailability":"maybe"})");
  auto out = run({"workers", "availability"});
  EXPECT_EQ(out.exit_code, 5);
  EXPECT_EQ(out.out, "");
  // rfind with position 0 returns 0 only when the message is a prefix of stderr, so any text after
  // it is not checked.
  EXPECT_EQ(out.err.rfind("error: Failed to parse Workers availability response", 0), 0u) << out.err;
}

// A 503 is a request failure rather than a parse failure, and the message names the availability
// check.
TEST_F(WorkersAvailabilityE2eTest, RequestFailureNamesTheCheck) {
  server_.route("POST", kPath, FakeResponse::json(503, R"({"message":"down"})"));
  auto out = run({"workers", "availability"});
  EXPECT_EQ(out.exit_code, 5);
  EXPECT_EQ(out.err.rfind("error: Failed to check Workers availability", 0), 0u) << out.err;
}

}  // namespace
}  // namespace brv::testing::workers_availability_test
