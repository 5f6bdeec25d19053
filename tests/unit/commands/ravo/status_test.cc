/*
 * Tests `brv ravo status` through the top-level Ravo command against a fake server on the ravoCli
 * endpoint. It covers the output in each mode, and --check failing with exit code 1 only after the
 * status word has been printed. It also checks that an unknown status word fails as a bad response
 * body with nothing printed, that no request is made without a token, and that a failed write
 * comes back as an I/O error.
 */
#include "commands/ravo/status.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "commands/ravo/ravo_command.h"
#include "support/fake_brivel.h"
#include "support/test_context.h"

namespace brv::commands::ravo {
namespace {

using brv::testing::FakeBrivel;
using brv::testing::FakeResponse;
using brv::testing::TestContext;

class RavoStatusTest : public ::testing::Test {
protected:
  // Every POST to the Ravo endpoint gets this JSON body with the given HTTP status.
  void answer(const std::string& body, int status = 200) {
    server_.route("POST", "/api/v3/ravoCli", FakeResponse::json(status, body));
  }

  // `brv ravo status` with the given flags in a fresh context.
  Status run_status(TestContext& t, StatusArgs args, bool with_token = true) {
    // Points the client at the fake server with a fixed workspace. The token is left out when
    // with_token is false, so the credentials test can check that no request is made.
    t.env().set("BRIVEL_BASE_URL", server_.base_url());
    t.env().set("BRIVEL_WORKSPACE_ID", "3f2a6c1e-8b4d-4e0f-9a7b-1c2d3e4f5a6b");
    if (with_token) t.env().set("BRIVEL_API_TOKEN", "tok_ravo");
    return run(t.ctx(), RavoCommand(args));
  }

  FakeBrivel server_;
};

TEST_F(RavoStatusTest, EachOutputMode) {
  answer(R"({"status":"ready"})");
  struct Case {
    const char* what;
    bool stdout_tty;
    OutputArgs output;
    std::string out;
  };
  // OutputArgs is read here as {json, plain}. A terminal with no flags gets a labelled table line,
  // while a pipe or --plain gets only the word.
  const Case cases[] = {
      {"a terminal shows a table line", true, {}, "Status  ready\n"},
      {"a pipe gets the bare word", false, {}, "ready\n"},
      {"--plain on a terminal", true, {false, true}, "ready\n"},
      {"--json", true, {true, false}, "{\n  \"status\": \"ready\"\n}\n"},
  };
  for (const Case& c : cases) {
    TestContext t({.stdout_tty = c.stdout_tty});
    Status status = run_status(t, StatusArgs{false, c.output});
    ASSERT_TRUE(status.ok()) << c.what << ": " << status.error().message();
    EXPECT_EQ(t.out(), c.out) << c.what;
    EXPECT_EQ(t.err(), "") << c.what;
  }
}

TEST_F(RavoStatusTest, CheckFailsUnlessReadyAfterTheStatusIsWritten) {
  for (const char* word : {"not_provisioned", "provisioning", "failed"}) {
    answer(std::string(R"({"status":")") + word + "\"}");
    TestContext unchecked;
    // Without --check, a status that is not ready is still a success.
    EXPECT_TRUE(run_status(unchecked, StatusArgs{false, {}}).ok()) << word;

    TestContext t;
    Status status = run_status(t, StatusArgs{true, {}});
    ASSERT_FALSE(status.ok()) << word;
    EXPECT_EQ(status.error().kind(), CliError::Kind::User);
    EXPECT_EQ(status.error().message(), std::string("Ravo is not ready (status: ") + word + ").");
    EXPECT_FALSE(status.error().hint().has_value());
    EXPECT_EQ(error::exit_code(status.error()), 1);
    // The status word reaches stdout before --check fails, and the failure carries no hint.
    EXPECT_EQ(t.out(), std::string(word) + "\n");
  }
  answer(R"({"status":"ready"})");
  TestContext t;
  EXPECT_TRUE(run_status(t, StatusArgs{true, {}}).ok());
}

TEST_F(RavoStatusTest, AnUnreadableAnswerPrintsNothing) {
  // "Ready" with a capital R is not a known status, so parsing fails with exit code 5 before
  // anything is printed, even with --json and --check.
  answer(R"({"status":"Ready"})");
  TestContext t({.stdout_tty = true});
  Status status = run_status(t, StatusArgs{true, {true, false}});
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().kind(), CliError::Kind::ResponseBody);
  EXPECT_EQ(status.error().message(), "Failed to parse Failed to get Ravo status");
  EXPECT_EQ(error::exit_code(status.error()), 5);
  EXPECT_EQ(t.out(), "");
}

TEST_F(RavoStatusTest, NoCredentialsNoRequest) {
  answer(R"({"status":"ready"})");
  TestContext t;
  // Default arguments and no token: the run fails before any request is sent.
  Status status = run_status(t, StatusArgs{}, false);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(server_.request_count(), 0u);
  EXPECT_EQ(t.out(), "");
}

TEST(RavoStatusPrint, AFailedWriteIsReported) {
  // On Linux every write to /dev/full fails, so each print must return an error rather than
  // succeed silently.
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  records::WorkspaceStatusResponse ready{records::WorkspaceStatus::Ready};
  {
    output::StdoutLock out(full);
    // Both the plain and the JSON printer report the failure as an Io error.
    Status plain = print_ravo_status(out, ready, output::OutputMode::Plain);
    ASSERT_FALSE(plain.ok());
    EXPECT_EQ(plain.error().kind(), CliError::Kind::Io);
    EXPECT_EQ(plain.error().message(), "Failed to write output");
    Status json = print_ravo_status(out, ready, output::OutputMode::Json);
    ASSERT_FALSE(json.ok());
    EXPECT_EQ(json.error().kind(), CliError::Kind::Io);
  }
  std::fclose(full);
}

}  // namespace
}  // namespace brv::commands::ravo
