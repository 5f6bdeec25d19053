// `apps workflows list` and `get` run in-process against the fake service:
// the three output forms, the manual-input field table, the completion
// caches refreshed before any output, and the key look-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "commands/apps/workflows/workflow_views.h"
#include "error/cli_error.h"
#include "support/golden.h"
#include "unit/commands/apps/apps_run_fixture.h"

namespace brv::commands::apps::workflows {
namespace {

using brv::testing::TestContext;
using run_fixture::kAppWorker;

// Route of the capabilities request. The list command posts here, and ListTableAndCaches checks
// the single body it sends.
constexpr const char* kListCapabilities = "/api/v3/workersListCapabilities";

// One capability that is not a workflow, then zeta, alpha and kébab.
constexpr const char* kCapabilities = R"({"capabilities":[
  {"_tag":"webhook","key":"hook"},
  {"_tag":"workflow","key":"zeta","workflowData":{"name":"Zeta flow","description":"","triggerTypes":["manual","schedule"],
    "manualInputSchema":{"type":"object","required":["alpha",5,"tags","missing"],"properties":{
      "zeta":{"enum":["a",1,null],"description":"Pick one  "},
      "alpha":{"type":["string","null"],"description":"Alpha\nfield"},
      "matrix":{"type":"array","items":{"type":"array","items":{"type":"string"}}},
      "tags":{"type":"array","description":""},
      "free":{"description":7}}}}},
  {"_tag":"workflow","key":"alpha","workflowData":{"name":"A","description":"first","triggerTypes":[],"disabled":true,
    "manualInputSchema":null}},
  {"_tag":"workflow","key":"k\u00e9bab","workflowData":{"name":"Kebab\u001b[31m","description":"d","triggerTypes":["webhook"],
    "manualInputSchema":{},"connections":[{"b":1,"a":2}]}}],
  "webhookBaseUrl":"https://hooks.test"})";

// Routes the capabilities request to kCapabilities for every test. answer_no_workflows routes the
// same method and path again, and NoWorkflowsInEachMode relies on that later route being the one
// answered.
class WorkflowsListGetTest : public run_fixture::AppsRunTest {
protected:
  WorkflowsListGetTest() {
    server_.route("POST", kListCapabilities, brv::testing::FakeResponse::json(200, kCapabilities));
  }

  void answer_no_workflows() {
    server_.route("POST", kListCapabilities,
                  brv::testing::FakeResponse::json(200, R"({"capabilities":[{"_tag":"sync","key":"s"}]})"));
  }
};

// Output flags go in as {json, plain}. Both helpers name the fixture's worker, so request bodies
// and caches belong to kAppWorker.
list::Args list_args(bool json, bool plain) { return {kAppWorker, {json, plain}}; }
get::Args get_args(std::string key, bool json = false, bool plain = false) {
  return {std::move(key), kAppWorker, {json, plain}};
}

// With a TTY on standard output and no flags, the table form is chosen. The caches hold keys in
// byte order (alpha, kébab, zeta) although the response lists zeta first. The manual cache drops
// alpha, whose manualInputSchema is null and which is disabled, but keeps kébab, whose only
// trigger is webhook.
TEST_F(WorkflowsListGetTest, ListTableAndCaches) {
  TestContext t({.stdout_tty = true});
  Status status = run(t, WorkflowsCommand(list_args(false, false)));
  ASSERT_TRUE(status.ok()) << status.error().message();
  brv::test::expect_matches_golden("golden/apps/workflows_list.golden", t.out(), "workflows list table");
  EXPECT_EQ(t.err(), "");
  EXPECT_EQ(bodies(kListCapabilities), std::vector<std::string>{std::string(R"({"workerId":")") + kAppWorker + "\"}"});
  EXPECT_EQ(cached(t, "workflow-keys"), "[\"alpha\",\"k\u00e9bab\",\"zeta\"]");
  EXPECT_EQ(cached(t, "manual-workflow-keys"), "[\"k\u00e9bab\",\"zeta\"]");
}

// The plain form keeps response order, one tab-separated line per workflow: key, name,
// comma-joined triggers, a manual flag and a disabled flag. alpha's empty trigger list leaves an
// empty field, the webhook capability is absent, and kébab's name loses its trailing escape
// sequence.
TEST_F(WorkflowsListGetTest, ListPlainAndJson) {
  TestContext plain;
  ASSERT_TRUE(run(plain, WorkflowsCommand(list_args(false, true))).ok());
  EXPECT_EQ(plain.out(),
            "zeta\tZeta flow\tmanual,schedule\ttrue\tfalse\n"
            "alpha\tA\t\tfalse\ttrue\n"
            "k\u00e9bab\tKebab\twebhook\ttrue\tfalse\n");

  TestContext json;
  ASSERT_TRUE(run(json, WorkflowsCommand(list_args(true, false))).ok());
  brv::test::expect_matches_golden("golden/apps/workflows_list_json.golden", json.out(), "workflows list JSON");
  // The JSON form carries no disabled member at all, even for alpha, whose capability sets it.
  EXPECT_EQ(json.out().find("disabled"), std::string::npos);
}

// With only a non-workflow capability, the table form writes nothing to standard output and its
// notice to standard error, and both caches are still written as empty arrays. Plain writes
// nothing to either stream, and JSON writes an empty array.
TEST_F(WorkflowsListGetTest, NoWorkflowsInEachMode) {
  answer_no_workflows();
  TestContext table({.stdout_tty = true});
  ASSERT_TRUE(run(table, WorkflowsCommand(list_args(false, false))).ok());
  EXPECT_EQ(table.out(), "");
  EXPECT_EQ(table.err(), "No workflows found for this app.\n");
  EXPECT_EQ(cached(table, "workflow-keys"), "[]");
  EXPECT_EQ(cached(table, "manual-workflow-keys"), "[]");

  TestContext plain;
  ASSERT_TRUE(run(plain, WorkflowsCommand(list_args(false, true))).ok());
  EXPECT_EQ(plain.out() + plain.err(), "");

  TestContext json;
  ASSERT_TRUE(run(json, WorkflowsCommand(list_args(true, false))).ok());
  EXPECT_EQ(json.out(), "[]\n");
}

// Detail labels are padded to 13 columns. A null manualInputSchema reads as not manually
// triggerable, an empty schema object reads as none, and zeta's schema becomes the field table
// kept in the golden file.
TEST_F(WorkflowsListGetTest, GetDetailForms) {
  TestContext fields({.stdout_tty = true});
  ASSERT_TRUE(run(fields, WorkflowsCommand(get_args("zeta"))).ok());
  brv::test::expect_matches_golden("golden/apps/workflow_get_fields.golden", fields.out(), "workflow get fields");

  struct Case {
    const char* key;
    const char* expected;
  };
  const Case cases[] = {
      {"alpha",
       "Key          alpha\nName         A\nDescription  first\nTriggers     \n"
       "Manual input not manually triggerable\n"},
      {"k\u00e9bab",
       "Key          k\u00e9bab\nName         Kebab\nDescription  d\nTriggers     webhook\nManual input none\n"},
  };
  for (const Case& c : cases) {
    TestContext t({.stdout_tty = true});
    ASSERT_TRUE(run(t, WorkflowsCommand(get_args(c.key))).ok()) << c.key;
    EXPECT_EQ(t.out(), c.expected) << c.key;
  }

  // Plain get has the list's first four columns, without the disabled flag.
  TestContext plain;
  ASSERT_TRUE(run(plain, WorkflowsCommand(get_args("zeta", false, true))).ok());
  EXPECT_EQ(plain.out(), "zeta\tZeta flow\tmanual,schedule\ttrue\n");

  // JSON get puts key first and then the workflowData members in the order sent. The name's escape
  // sequence is escaped rather than removed, and the connection object's members come out sorted
  // (a before b).
  TestContext json;
  ASSERT_TRUE(run(json, WorkflowsCommand(get_args("k\u00e9bab", true))).ok());
  EXPECT_EQ(json.out(),
            "{\n  \"key\": \"k\u00e9bab\",\n  \"name\": \"Kebab\\u001b[31m\",\n  \"description\": \"d\",\n"
            "  \"triggerTypes\": [\n    \"webhook\"\n  ],\n  \"manualInputSchema\": {},\n"
            "  \"connections\": [\n    {\n      \"a\": 2,\n      \"b\": 1\n    }\n  ]\n}\n");
}

// Look-up is exact, so each of these fails: a key absent from the response, the key of a
// non-workflow capability, a different case and a leading space. Each fails with exit code 2 and
// no standard output, yet the key cache is already refreshed from the fetched list.
TEST_F(WorkflowsListGetTest, GetOfAnUnknownKeyFailsAfterTheCachesAreWritten) {
  for (const char* key : {"missing", "hook", "ZETA", " zeta"}) {
    TestContext t({.stdout_tty = true});
    Status status = run(t, WorkflowsCommand(get_args(key)));
    ASSERT_FALSE(status.ok()) << key;
    EXPECT_EQ(status.error().message(), fmt::format("No workflow '{}' found for this app.", key));
    EXPECT_EQ(status.error().hint(), "Run `brv apps workflows list` to see deployed workflow keys.");
    EXPECT_EQ(error::exit_code(status.error()), 2);
    EXPECT_EQ(t.out(), "");
    EXPECT_EQ(cached(t, "workflow-keys"), "[\"alpha\",\"k\u00e9bab\",\"zeta\"]");
  }
}

// A plain file stands where the cache directory would go. The command still succeeds with
// unchanged output and no warning, and it leaves that file as it was.
TEST_F(WorkflowsListGetTest, AnUnwritableCacheChangesNothing) {
  TestContext t({.stdout_tty = true});
  brv::testing::write_file(t.home() / "cache", "not a directory");
  ASSERT_TRUE(run(t, WorkflowsCommand(list_args(false, false))).ok());
  brv::test::expect_matches_golden("golden/apps/workflows_list.golden", t.out(), "workflows list table");
  EXPECT_EQ(t.err(), "");
  EXPECT_EQ(brv::testing::read_file(t.home() / "cache"), "not a directory");
}

// A 500 reply fails the command with a message that begins with the prefix (rfind at position 0),
// and no apps cache directory is created.
TEST_F(WorkflowsListGetTest, RequestFailuresLeaveTheCachesAlone) {
  server_.route("POST", kListCapabilities, brv::testing::FakeResponse::json(500, R"({"message":"boom"})"));
  TestContext t;
  Status status = run(t, WorkflowsCommand(list_args(false, true)));
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message().rfind("Failed to list capabilities", 0), 0u) << status.error().message();
  EXPECT_FALSE(std::filesystem::exists(t.home() / "cache" / "apps"));
}

// Enum values win over type and are joined with '|', with non-strings written as compact JSON. An
// empty enum array gives an empty label, while a non-array enum is ignored. A type array keeps
// only its strings, and array types append '[]' to the items' label recursively, with missing
// items reading as any. A non-string type or a non-object schema reads as any. The enum-items case
// shows the suffix follows the joined label without grouping.
TEST(SchemaTypeLabel, EachForm) {
  struct Case {
    const char* schema;
    const char* label;
  };
  const Case cases[] = {
      {R"({"enum":["a",1,null,true,{"k":[1]}]})", "a|1|null|true|{\"k\":[1]}"},
      {R"({"enum":[],"type":"string"})", ""},
      {R"({"enum":"x","type":"string"})", "string"},
      {R"({"type":["string","null",3]})", "string|null"},
      {R"({"type":"array","items":{"type":"array","items":{"type":"string"}}})", "string[][]"},
      {R"({"type":"array"})", "any[]"},
      {R"({"type":"array","items":{"enum":["x","y"]}})", "x|y[]"},
      {R"({"type":7})", "any"},
      {R"({})", "any"},
      {R"("string")", "any"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(schema_type_label(nlohmann::json::parse(c.schema)), c.label) << c.schema;
  }
}

// Fields come out in byte order of their names (B, a, b). Only string entries of required that
// name a property mark it required, so 1 and zz add nothing, and a non-string description becomes
// empty. A non-array required with non-object properties, or a schema that is an array, yields no
// fields.
TEST(ManualInputFields, OrderRequiredAndDescriptions) {
  const auto fields = manual_input_fields(nlohmann::json::parse(
      R"({"required":["b",1,"zz"],"properties":{"b":{"type":"string"},"a":{"description":"x"},"B":{"description":3}}})"));
  const std::vector<ManualInputField> expected = {
      {"B", "any", "", false}, {"a", "any", "x", false}, {"b", "string", "", true}};
  EXPECT_EQ(fields, expected);
  EXPECT_TRUE(manual_input_fields(nlohmann::json::parse(R"({"required":"a","properties":[1]})")).empty());
  EXPECT_TRUE(manual_input_fields(nlohmann::json::parse("[]")).empty());
}

}  // namespace
}  // namespace brv::commands::apps::workflows
