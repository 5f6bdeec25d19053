// `brv workers webhooks` against the fake service: the list with its two
// requests sent together, the derived URLs, the key cache, the verbose
// trace, and the verification switch.
#include <gtest/gtest.h>

#include <chrono>

#include "e2e/workers/workers_e2e.h"
#include "support/request_gate.h"

namespace brv::testing::workers_webhooks_test {
namespace {

using std::chrono::milliseconds;

// The endpoint whose answer holds the webhook capabilities and the base URL for derived webhook
// URLs.
constexpr const char* kCapabilitiesPath = "/api/v3/workersListCapabilities";
constexpr const char* kGetPath = "/api/v3/workersGetWorker";
// The endpoint for the verification switch; its JSON body carries workerId, capabilityKey and
// enabled.
constexpr const char* kVerificationPath = "/api/v3/workersUpdateWebhookSyncVerificationEnabled";

class WorkersWebhooksE2eTest : public WorkersE2eTest {
protected:
  // Every test starts with a worker lookup that answers with the name alpha; a test can route the
  // path again to change that answer.
  WorkersWebhooksE2eTest() {
    server_.route("POST", kGetPath, FakeResponse::json(200, R"({"worker":)" + worker_json(kWorkerId, "alpha") + "}"));
  }

  // hook1 has two unique IDs and no URLs; hook2 came with one URL; the sync
  // capability is not a webhook.
  std::string capabilities_body(const std::string& base) const {
    // The base URL is spliced in so that tests can pass variants such as one with a trailing "//".
    // The second hook1 entry has neither unique IDs nor URLs.
    return R"({"capabilities":[)"
           R"({"_tag":"webhook","key":"hook1","state":{"uniqueWebhookIds":["u1","u2"]}},)"
           R"({"_tag":"sync","key":"s"},)"
           R"({"_tag":"webhook","key":"hook2","webhookUrls":["https://given/2"]},)"
           R"({"_tag":"webhook","key":"hook1"}],"webhookBaseUrl":")" + base + R"("})";
  }

  // The URL expected for hook1: the base, then /webhooks/worker/ws-1/, then the worker ID, the
  // unique ID, and the key.
  std::string url(const std::string& unique_id) const {
    return server_.base_url() + "/webhooks/worker/ws-1/" + kWorkerId + "/" + unique_id + "/hook1";
  }

  // The key cache lives under the sandbox's Brivel home, in a file named after "prod" and the
  // worker ID.
  std::filesystem::path cache_file() const {
    return sandbox_.brivel_home() / "cache" / "workers" / (std::string("webhook-keys-prod-") + kWorkerId + ".json");
  }
};

// The base is given with a trailing "//", yet the expected URL has a single slash between base and
// path. Only hook1, with its first unique ID, and hook2 become items; the sync capability and the
// URL-less hook1 produce none. The cache file then holds hook1 and hook2 once each.
TEST_F(WorkersWebhooksE2eTest, JsonItemsWithDerivedUrlsAndTheKeyCache) {
  server_.route("POST", kCapabilitiesPath, FakeResponse::json(200, capabilities_body(server_.base_url() + "//")));
  auto out = run({"workers", "webhooks", "list", kWorkerId, "--json"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.out, std::string("[\n") +
                         "  {\n    \"key\": \"hook1\",\n    \"url\": \"" + url("u1") + "\",\n"
                         "    \"worker_id\": \"" + kWorkerId + "\",\n    \"worker_name\": \"alpha\",\n"
                         "    \"workspace_id\": \"ws-1\"\n  },\n"
                         "  {\n    \"key\": \"hook2\",\n    \"url\": \"https://given/2\",\n"
                         "    \"worker_id\": \"" + kWorkerId + "\",\n    \"worker_name\": \"alpha\",\n"
                         "    \"workspace_id\": \"ws-1\"\n  }\n]\n");
  EXPECT_EQ(out.err, "");
  EXPECT_EQ(read_file(cache_file()), R"(["hook1","hook2"])");
}

TEST_F(WorkersWebhooksE2eTest, BothRequestsRunTogether) {
  // Each answer waits until the other request has arrived as well.
  RequestGate both(2);
  // Both answers are held by the same gate, so neither can be answered until the other request has
  // arrived.
  server_.route("POST", kCapabilitiesPath, both.hold(FakeResponse::json(200, capabilities_body(server_.base_url()))));
  server_.route("POST", kGetPath,
                both.hold(FakeResponse::json(200, R"({"worker":)" + worker_json(kWorkerId, "alpha") + "}")));
  auto out = run({"workers", "webhooks", "list", kWorkerId, "--plain"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_TRUE(both.met()) << "the second request came only after the first was answered";
  // Plain output is one tab-separated line per item: worker ID, key, URL.
  EXPECT_EQ(out.out, std::string(kWorkerId) + "\thook1\t" + url("u1") + "\n" + kWorkerId + "\thook2\thttps://given/2\n");
}

// A 500 from the worker lookup does not fail the command. JSON output simply lacks worker_name,
// and nothing is written to standard error.
TEST_F(WorkersWebhooksE2eTest, AFailedWorkerLookUpOnlyDropsTheName) {
  server_.route("POST", kCapabilitiesPath, FakeResponse::json(200, capabilities_body(server_.base_url())));
  server_.route("POST", kGetPath, FakeResponse::json(500, R"({"message":"down"})"));
  auto json = run({"workers", "webhooks", "list", kWorkerId, "--json"});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  EXPECT_EQ(json.out.find("worker_name"), std::string::npos) << json.out;
  EXPECT_EQ(json.err, "");

  auto pty = sandbox_.start_pty({"workers", "webhooks", "list", kWorkerId}, options_);
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  // Without a name, the terminal heading shows only the worker ID.
  EXPECT_EQ(pty->output().rfind(std::string("Webhook URLs for ") + kWorkerId + ":\r\n", 0), 0u) << pty->output();
  EXPECT_NE(pty->output().find("  hook2 \u2192 "), std::string::npos) << pty->output();
}

TEST_F(WorkersWebhooksE2eTest, TableHeadingNamesTheWorker) {
  server_.route("POST", kCapabilitiesPath, FakeResponse::json(200, capabilities_body(server_.base_url())));
  auto pty = sandbox_.start_pty({"workers", "webhooks", "list", kWorkerId}, options_);
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  // When the lookup succeeds, the heading reads "alpha (<id>)" and the first entry is hook1 with
  // an arrow.
  EXPECT_EQ(pty->output().rfind(std::string("Webhook URLs for alpha (") + kWorkerId + "):\r\n  hook1 \u2192 ", 0), 0u)
      << pty->output();
}

// The capability list fails at once while the lookup answer is delayed by 300 ms. The run still
// reports the list failure with exit 5, prints nothing on standard output, sends exactly one
// lookup, and writes no cache file.
TEST_F(WorkersWebhooksE2eTest, ListFailureWinsAfterBothEnded) {
  server_.route("POST", kCapabilitiesPath, FakeResponse::json(500, R"({"message":"boom"})"));
  server_.route("POST", kGetPath,
                FakeResponse::json(200, R"({"worker":)" + worker_json(kWorkerId, "alpha") + "}").after(milliseconds(300)));
  auto out = run({"workers", "webhooks", "list", kWorkerId});
  EXPECT_EQ(out.exit_code, 5);
  EXPECT_EQ(out.out, "");
  EXPECT_EQ(out.err.rfind("error: Failed to list capabilities", 0), 0u) << out.err;
  EXPECT_EQ(server_.requests_to(kGetPath).size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(cache_file()));
}

// With -v, each webhook capability is traced with its URLs, in capability order. The first URL is
// marked as the one webhook_url() picks. hook1's URLs are derived from its uniqueWebhookIds, and
// the URL-less hook1 shows "0 entries". The noun is singular only for a count of 1.
TEST_F(WorkersWebhooksE2eTest, VerboseTraceOfEveryWebhookCapability) {
  server_.route("POST", kCapabilitiesPath, FakeResponse::json(200, capabilities_body(server_.base_url())));
  auto out = run({"-v", "workers", "webhooks", "list", kWorkerId, "--plain"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  const std::string expected = "[debug] capability hook1 webhookUrls (2 entries):\n"
                               "[debug]   [0] " + url("u1") + " <- picked by webhook_url()\n"
                               "[debug]   [1] " + url("u2") + "\n"
                               "[debug]   uniqueWebhookIds: [\"u1\", \"u2\"]\n"
                               "[debug] capability hook2 webhookUrls (1 entry):\n"
                               "[debug]   [0] https://given/2 <- picked by webhook_url()\n"
                               "[debug] capability hook1 webhookUrls (0 entries):\n";
  EXPECT_NE(out.err.find(expected), std::string::npos) << out.err;
}

TEST_F(WorkersWebhooksE2eTest, VerboseTracesBothRequestsWithTheTokenRedacted) {
  server_.route("POST", kCapabilitiesPath, FakeResponse::json(200, capabilities_body(server_.base_url())));
  server_.route("POST", kGetPath, FakeResponse::json(500, R"({"message":"down"})"));
  // The run happens twice: with -v alone the bearer token is redacted, and with --unsafe-verbose
  // added the token tok-1 appears in full.
  for (const bool unsafe : {false, true}) {
    std::vector<std::string> args = {"-v", "workers", "webhooks", "list", kWorkerId, "--plain"};
    if (unsafe) args.insert(args.begin(), "--unsafe-verbose");
    auto out = run(args);
    ASSERT_EQ(out.exit_code, 0) << out.err;
    // Requests go out together: each request's lines stand together, and
    // its answer follows once it has come back.
    const std::string token_line = unsafe ? "> authorization: Bearer tok-1\n" : "> authorization: <redacted>\n";
    for (const char* path : {kCapabilitiesPath, kGetPath}) {
      const std::string request = std::string("> POST ") + server_.url(path) + "\n" + token_line +
                                  "> content-type: application/json\n";
      const std::size_t at = out.err.find(request);
      ASSERT_NE(at, std::string::npos) << path << "\n" << out.err;
      // Each request's header block appears exactly once, so neither request is traced twice.
      EXPECT_EQ(out.err.find(request, at + 1), std::string::npos) << "traced once: " << path;
    }
    const std::size_t ok = out.err.find("< 200 OK\n");
    const std::size_t failed = out.err.find("< 500 Internal Server Error\n");
    EXPECT_NE(ok, std::string::npos) << out.err;
    EXPECT_NE(failed, std::string::npos) << out.err;
    // The lookup request is traced before either answer, which shows that both requests went out
    // before any reply came back.
    EXPECT_LT(out.err.find("> POST " + server_.url(kGetPath)), std::min(ok, failed)) << out.err;
    EXPECT_EQ(out.err.find("tok-1") != std::string::npos, unsafe) << out.err;
  }
}

TEST_F(WorkersWebhooksE2eTest, EmptyEntriesInEachForm) {
  // The tag here is "Webhook" with a capital letter, and it matches no webhook capability, so
  // every form shows its empty result.
  server_.route("POST", kCapabilitiesPath, FakeResponse::json(200, R"({"capabilities":[{"_tag":"Webhook","key":"x"}]})"));
  EXPECT_EQ(run({"workers", "webhooks", "list", kWorkerId, "--json"}).out, "[]\n");
  auto plain = run({"workers", "webhooks", "list", kWorkerId, "--plain"});
  EXPECT_EQ(plain.out, "");
  auto pty = sandbox_.start_pty({"workers", "webhooks", "list", kWorkerId}, options_);
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 0);
  EXPECT_EQ(pty->output(), "No webhook capabilities found for this worker.\r\n");
}

// Disabling sends enabled:false, prints the key and the new state, and adds the key to the cache.
TEST_F(WorkersWebhooksE2eTest, DisableSendsFalseAndPrintsTheResult) {
  server_.route("POST", kVerificationPath,
                FakeResponse::json(200, R"({"capability":{"_tag":"webhook","key":"k"}})"));
  // The cache is seeded with "a" so the test can check that k is appended after the existing
  // entries.
  write_file(cache_file(), R"(["a"])");
  auto json = run({"workers", "webhooks", "verification", "disable", "k", "--worker-id", kWorkerId, "--json"});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  EXPECT_EQ(json.out, "{\n  \"key\": \"k\",\n  \"sync_verification_enabled\": false\n}\n");
  auto sent = server_.requests_to(kVerificationPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body,
            std::string(R"({"workerId":")") + kWorkerId + R"(","capabilityKey":"k","enabled":false})");
  EXPECT_EQ(read_file(cache_file()), R"(["a","k"])");

  auto pty = sandbox_.start_pty({"workers", "webhooks", "verification", "disable", "k", "--worker-id", kWorkerId},
                                options_);
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 0);
  EXPECT_NE(pty->output().find("Disabled synchronous verification for webhook 'k'"), std::string::npos)
      << pty->output();
  // Enabling in plain mode prints only the key, and the last request sent carries enabled:true.
  auto table = run({"workers", "webhooks", "verification", "enable", "k", "--worker-id", kWorkerId, "--plain"});
  EXPECT_EQ(table.out, "k\n");
  EXPECT_NE(server_.requests_to(kVerificationPath).back().body.find(R"("enabled":true})"), std::string::npos);
}

TEST_F(WorkersWebhooksE2eTest, TableResultGoesToStandardErrorOnly) {
  server_.route("POST", kVerificationPath,
                FakeResponse::json(200, R"({"capability":{"_tag":"webhook","key":"k"}})"));
  BrvRunOptions options = options_;
  // NO_COLOR keeps escape codes out of the terminal output, so the whole output can be compared
  // exactly.
  options.env.push_back({"NO_COLOR", "1"});
  // The project file maps "prod" to the worker, which is why the command needs no --worker-id.
  write_project(project_json("prod", kWorkerId));
  // The worker comes from the project file; the terminal shows the success
  // line and nothing else.
  auto pty = sandbox_.start_pty({"workers", "webhooks", "verification", "enable", "k"}, options);
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 0);
  EXPECT_EQ(pty->output(), "\u2714 Enabled synchronous verification for webhook 'k'\r\n");
}

TEST_F(WorkersWebhooksE2eTest, VerificationFailures) {
  // A 404 ends the command with exit 5 and the update error, and no cache file is written.
  server_.route("POST", kVerificationPath, FakeResponse::json(404, R"({"message":"no such capability"})"));
  auto out = run({"workers", "webhooks", "verification", "enable", "k", "--worker-id", kWorkerId});
  EXPECT_EQ(out.exit_code, 5);
  EXPECT_EQ(out.err.rfind("error: Unable to update webhook synchronous verification", 0), 0u) << out.err;
  EXPECT_FALSE(std::filesystem::exists(cache_file()));

  // A 200 answer without a capability field is a parse error with exit 5, and again no cache file
  // is written.
  server_.route("POST", kVerificationPath, FakeResponse::json(200, R"({"nothing":1})"));
  auto undecodable = run({"workers", "webhooks", "verification", "enable", "k", "--worker-id", kWorkerId});
  EXPECT_EQ(undecodable.exit_code, 5);
  EXPECT_EQ(undecodable.err.rfind("error: Failed to parse webhook verification response", 0), 0u) << undecodable.err;
  EXPECT_FALSE(std::filesystem::exists(cache_file()));
}

}  // namespace
}  // namespace brv::testing::workers_webhooks_test
