// `brv workers capabilities list` against the fake service: the JSON form
// of capabilities, the plain lines and the two table layouts.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "e2e/workers/workers_e2e.h"

namespace brv::testing {
namespace {

// Endpoint for listing a worker's capabilities; every test in this file routes or inspects it.
constexpr const char* kCapabilitiesPath = "/api/v3/workersListCapabilities";

class WorkersCapabilitiesE2eTest : public WorkersE2eTest {
protected:
  // Wraps the given comma-separated capability objects in the list answer. An empty string gives
  // an empty list, and webhookBaseUrl appears in no output checked here.
  void serve(const std::string& capabilities) {
    server_.route("POST", kCapabilitiesPath,
                  FakeResponse::json(200, R"({"capabilities":[)" + capabilities +
                                              R"(],"webhookBaseUrl":"https://hooks.example"})"));
  }
};

// JSON re-serialises each capability. uniqueWebhookIds is always written, as null when absent,
// while definitionId appears only when present. An empty webhookUrls array is dropped, but a
// non-empty one is kept.
TEST_F(WorkersCapabilitiesE2eTest, JsonIsTheListInTheCapabilityForm) {
  serve(R"({"_tag":"webhook","key":"hook","state":{"uniqueWebhookIds":["u1"]},"webhookUrls":[]},)"
        R"({"_tag":"custom_block","key":"blk","state":{"definitionId":"d1"},"webhookUrls":["https://x/1"]})");
  auto out = run({"workers", "capabilities", "list", kWorkerId, "--json"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.out,
            "[\n"
            "  {\n    \"_tag\": \"webhook\",\n    \"key\": \"hook\",\n"
            "    \"state\": {\n      \"uniqueWebhookIds\": [\n        \"u1\"\n      ]\n    }\n  },\n"
            "  {\n    \"_tag\": \"custom_block\",\n    \"key\": \"blk\",\n"
            "    \"state\": {\n      \"uniqueWebhookIds\": null,\n      \"definitionId\": \"d1\"\n    },\n"
            "    \"webhookUrls\": [\n      \"https://x/1\"\n    ]\n  }\n"
            "]\n");
  auto sent = server_.requests_to(kCapabilitiesPath);
  ASSERT_EQ(sent.size(), 1u);
  // The request body names the worker; the doubled braces are fmt's escape for literal braces.
  EXPECT_EQ(sent[0].body, fmt::format(R"({{"workerId":"{}"}})", kWorkerId));
}

// The "ls" alias runs the same list. A capability with no state at all gets "state": null, and
// webhookUrls is left out entirely.
TEST_F(WorkersCapabilitiesE2eTest, JsonWritesAMissingStateAsNull) {
  serve(R"({"_tag":"tool","key":"t"})");
  auto out = run({"workers", "capabilities", "ls", kWorkerId, "--json"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.out, "[\n  {\n    \"_tag\": \"tool\",\n    \"key\": \"t\",\n    \"state\": null\n  }\n]\n");
}

// With no terminal and no format switch, output is plain: one line per capability, with the tag
// and key separated by a tab and the state ignored.
TEST_F(WorkersCapabilitiesE2eTest, PlainIsKindAndKey) {
  serve(R"({"_tag":"sync","key":"s1","state":{"definitionId":"d"}},{"_tag":"tool","key":"t"})");
  auto out = run({"workers", "capabilities", "list", kWorkerId});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.out, "sync\ts1\ntool\tt\n");
}

// Each column is padded to its widest cell plus two spaces: "webhook" is 7 characters, so KEY
// starts 9 characters in, after "TYPE" and five spaces.
TEST_F(WorkersCapabilitiesE2eTest, TableHasTwoColumnsWithoutDefinitionIds) {
  serve(R"({"_tag":"a","key":"k"},{"_tag":"webhook","key":"incoming"})");
  auto pty = sandbox_.start_pty({"workers", "capabilities", "list", kWorkerId}, options_);
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  EXPECT_EQ(pty->output(),
            "TYPE     KEY\r\n"
            "a        k\r\n"
            "webhook  incoming\r\n");
}

// One definition id adds the third column to every row. "custom_block" (12 characters) sets the
// TYPE width at 14, "blk" sets KEY at 5, and the row without an id keeps its trailing padding.
TEST_F(WorkersCapabilitiesE2eTest, TableHasThreeColumnsWhenAnyDefinitionIdExists) {
  serve(R"({"_tag":"a","key":"k"},{"_tag":"custom_block","key":"blk","state":{"definitionId":"d-1"}})");
  auto pty = sandbox_.start_pty({"workers", "capabilities", "list", kWorkerId}, options_);
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  EXPECT_EQ(pty->output(),
            "TYPE          KEY  DEFINITION ID\r\n"
            "a             k    \r\n"
            "custom_block  blk  d-1\r\n");
}

// An empty list gives [] in JSON, nothing at all on either stream in plain form, and a sentence on
// a terminal, with exit 0.
TEST_F(WorkersCapabilitiesE2eTest, EmptyListInEachForm) {
  serve("");
  EXPECT_EQ(run({"workers", "capabilities", "list", kWorkerId, "--json"}).out, "[]\n");
  auto plain = run({"workers", "capabilities", "list", kWorkerId, "--plain"});
  EXPECT_EQ(plain.out, "");
  EXPECT_EQ(plain.err, "");
  auto pty = sandbox_.start_pty({"workers", "capabilities", "list", kWorkerId}, options_);
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 0);
  EXPECT_EQ(pty->output(), "No capabilities found for this worker.\r\n");
}

// A 500 from the service exits 5 with nothing on stdout, and stderr begins with the listing
// context.
TEST_F(WorkersCapabilitiesE2eTest, FailureCarriesTheContext) {
  server_.route("POST", kCapabilitiesPath, FakeResponse::json(500, R"({"message":"boom"})"));
  auto out = run({"workers", "capabilities", "list", kWorkerId});
  EXPECT_EQ(out.exit_code, 5);
  EXPECT_EQ(out.out, "");
  EXPECT_EQ(out.err.rfind("error: Failed to list capabilities", 0), 0u) << out.err;
}

}  // namespace
}  // namespace brv::testing
