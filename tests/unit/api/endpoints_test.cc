/*
 * Checks every row of the endpoint catalogue against a table of sample calls. Each call goes to a
 * fake server twice, once answered with a 500 and once with truncated JSON. The test compares the
 * request path, exact body and headers, and the error message, status, kind and exit code.
 * Separate tables give each call's path, its parse-failure text and its streamed or unread mode,
 * so a change to a catalogue row must be matched there. Further tests cover decoding of good
 * answers, unread and streamed answers, 401 and refused connections, and verbose tracing of a body
 * that fails to decode.
 */
#include "api/endpoint_calls.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "support/api_clients.h"
#include "support/captured_file.h"
#include "support/fake_brivel.h"

namespace brv::api::endpoints_test {
namespace {

using testing::FakeBrivel;
using testing::FakeResponse;
using nlohmann::json;

// What a call gave back, whatever its answer type.
Status outcome(Status status) { return status; }
// Reduces any Result<T> to a Status, so that every call, whatever it returns, fits the single
// invoke signature in Case. The decoded value is dropped and only success or the error is kept.
template <class T>
Status outcome(Result<T> result) {
  // The result is taken by value, so its error can be moved out rather than copied.
  if (!result) return std::move(result).error();
  return {};
}

// One call of a catalogue row with sample arguments, and the exact body it
// must send.
struct Case {
  // Several cases share one name when an operation is tried with different optional arguments. The
  // name is also the key into paths() and parse_failures().
  std::string call;  // the row's operation name
  // Runs the call against the given client and turns its answer into a Status through outcome.
  std::function<Status(const ApiClient&)> invoke;
  // Compared byte for byte with what the server received, so key order, omitted keys and escaping
  // must all match exactly.
  std::string body;
  // Prefix of the error message a 500 must produce. For set_capability_disabled it depends on the
  // type argument, e.g. "workflow" gives "Unable to update workflow capability".
  std::string context;  // the row's context text as this call fills it
};

// Optional arguments are tried both absent and present, and an absent one must leave its key out
// of the body, as list_runs does without a cursor.
std::vector<Case> cases() {
  // The rename name holds a quote, a backslash, a newline and the control byte 0x01, so the body
  // check covers JSON escaping of each of them.
  const std::string quoted = "say \"hi\"\\\n\x01";
  const std::string quoted_json = R"(say \"hi\"\\\n\u0001)";
  // Objects passed as arguments come out with keys sorted: run_capability's {"z","a"} is sent as
  // "a" then "z", and call_function's nested "y","x" as "x","y". upsert_secrets keeps its given
  // order Z then A because it is a list. An empty database key is still sent, while two absent
  // detach_database arguments drop both keys. Page sizes 0 and 18446744073709551615, the largest
  // 64-bit value, must appear in full.
  return {
      {"list_workers", [](auto& c) { return outcome(list_workers(c)); }, "{}", "Failed to list workers"},
      {"get_worker", [](auto& c) { return outcome(get_worker(c, "wrk_1")); }, R"({"workerId":"wrk_1"})",
       "Failed to get worker"},
      {"create_worker", [](auto& c) { return outcome(create_worker(c, "my worker", "source")); },
       R"({"name":"my worker","uploadType":"source"})", "Failed to create worker"},
      {"rename_worker", [quoted](auto& c) { return outcome(rename_worker(c, "wrk_1", quoted)); },
       R"({"workerId":"wrk_1","name":")" + quoted_json + R"("})", "Failed to rename worker"},
      {"delete_worker", [](auto& c) { return outcome(delete_worker(c, "wrk_1")); }, R"({"workerId":"wrk_1"})",
       "Failed to delete worker"},
      {"update_worker", [](auto& c) { return outcome(update_worker(c, "wrk_1", "bundle")); },
       R"({"workerId":"wrk_1","uploadType":"bundle"})", "Failed to update worker"},
      {"build_worker", [](auto& c) { return outcome(build_worker(c, "wrk_1")); },
       R"({"workerId":"wrk_1","stream":true})", "Failed to build worker"},
      {"fetch_and_save_capabilities",
       [](auto& c) { return outcome(fetch_and_save_capabilities(c, "wrk_1", std::nullopt, true)); },
       R"({"workerId":"wrk_1","markDeploymentComplete":true})", "Failed to fetch capabilities"},
      {"fetch_and_save_capabilities",
       [](auto& c) { return outcome(fetch_and_save_capabilities(c, "wrk_1", "dep_9", false)); },
       R"({"workerId":"wrk_1","deployRunId":"dep_9","markDeploymentComplete":false})",
       "Failed to fetch capabilities"},
      {"create_worker_from_template",
       [](auto& c) { return outcome(create_worker_from_template(c, "blocks", "starter")); },
       R"({"name":"blocks","template":"starter"})", "Failed to build worker from template"},
      {"download_worker_source", [](auto& c) { return outcome(download_worker_source(c, "wrk_1")); },
       R"({"workerId":"wrk_1"})", "Failed to get worker source download"},
      {"get_workers_availability", [](auto& c) { return outcome(get_workers_availability(c)); }, "{}",
       "Failed to check Workers availability"},
      {"get_worker_usage", [](auto& c) { return outcome(get_worker_usage(c, "wrk_1")); }, R"({"workerId":"wrk_1"})",
       "Failed to get worker usage"},
      {"list_capabilities", [](auto& c) { return outcome(list_capabilities(c, "wrk_1")); },
       R"({"workerId":"wrk_1"})", "Failed to list capabilities"},
      {"run_capability", [](auto& c) { return outcome(run_capability(c, "wrk_1", "cap", json(nullptr))); },
       R"({"workerId":"wrk_1","capabilityKey":"cap","args":null,"stream":false})", "Failed to execute capability"},
      {"run_capability",
       [](auto& c) { return outcome(run_capability(c, "wrk_1", "cap", json{{"z", 1.5}, {"a", {1, "x"}}})); },
       R"({"workerId":"wrk_1","capabilityKey":"cap","args":{"a":[1,"x"],"z":1.5},"stream":false})",
       "Failed to execute capability"},
      {"run_capability_stream",
       [](auto& c) { return outcome(run_capability_stream(c, "wrk_1", "cap", json{{"q", true}})); },
       R"({"workerId":"wrk_1","capabilityKey":"cap","args":{"q":true},"stream":true})",
       "Failed to execute capability"},
      {"dry_run_sync_capability",
       [](auto& c) { return outcome(dry_run_sync_capability(c, "wrk_1", "sync", json(nullptr))); },
       R"({"workerId":"wrk_1","capabilityKey":"sync","context":null,"stream":false})",
       "Failed to dry-run sync capability"},
      {"set_capability_disabled",
       [](auto& c) { return outcome(set_capability_disabled(c, "wrk_1", "wf", "workflow", true)); },
       R"({"workerId":"wrk_1","capabilityKey":"wf","capabilityType":"workflow","disabled":true})",
       "Unable to update workflow capability"},
      {"set_capability_disabled",
       [](auto& c) { return outcome(set_capability_disabled(c, "wrk_1", "ai", "ai_connector", false)); },
       R"({"workerId":"wrk_1","capabilityKey":"ai","capabilityType":"ai_connector","disabled":false})",
       "Unable to update ai_connector capability"},
      {"set_webhook_sync_verification",
       [](auto& c) { return outcome(set_webhook_sync_verification(c, "wrk_1", "hook", true)); },
       R"({"workerId":"wrk_1","capabilityKey":"hook","enabled":true})",
       "Unable to update webhook synchronous verification"},
      {"get_sync_status", [](auto& c) { return outcome(get_sync_status(c, "wrk_1")); }, R"({"workerId":"wrk_1"})",
       "Failed to get sync status"},
      {"trigger_sync", [](auto& c) { return outcome(trigger_sync(c, "wrk_1", "s")); },
       R"({"workerId":"wrk_1","capabilityKey":"s"})", "Failed to trigger sync"},
      {"get_sync_state", [](auto& c) { return outcome(get_sync_state(c, "wrk_1", "s")); },
       R"({"workerId":"wrk_1","capabilityKey":"s"})", "Failed to get sync state"},
      {"reset_sync_state", [](auto& c) { return outcome(reset_sync_state(c, "wrk_1", "s")); },
       R"({"workerId":"wrk_1","capabilityKey":"s"})", "Failed to reset sync state"},
      {"list_runs", [](auto& c) { return outcome(list_runs(c, "wrk_1", 25, std::nullopt)); },
       R"({"workerId":"wrk_1","pageSize":25})", "Failed to list runs"},
      {"list_runs", [](auto& c) { return outcome(list_runs(c, "wrk_1", 18446744073709551615u, "cur")); },
       R"({"workerId":"wrk_1","pageSize":18446744073709551615,"cursor":"cur"})", "Failed to list runs"},
      {"get_run_logs", [](auto& c) { return outcome(get_run_logs(c, "wrk_1", "run_2")); },
       R"({"workerId":"wrk_1","runId":"run_2"})", "Failed to get run logs"},
      {"start_oauth", [](auto& c) { return outcome(start_oauth(c, "wrk_1", "gh")); },
       R"({"workerId":"wrk_1","oauthCapabilityKey":"gh"})", "Failed to start OAuth flow"},
      {"get_oauth_token", [](auto& c) { return outcome(get_oauth_token(c, "wrk_1", "gh")); },
       R"({"workerId":"wrk_1","oauthCapabilityKey":"gh"})", "Failed to get OAuth token"},
      {"get_oauth_redirect_uri", [](auto& c) { return outcome(get_oauth_redirect_uri(c)); }, "{}",
       "Failed to get OAuth redirect URI"},
      {"list_secrets", [](auto& c) { return outcome(list_secrets(c, "wrk_1")); }, R"({"workerId":"wrk_1"})",
       "Failed to list environment variables"},
      {"upsert_secrets", [](auto& c) { return outcome(upsert_secrets(c, "wrk_1", {})); },
       R"({"workerId":"wrk_1","secrets":[]})", "Failed to set environment variables"},
      {"upsert_secrets", [](auto& c) { return outcome(upsert_secrets(c, "wrk_1", {{"Z", "1"}, {"A", "two"}})); },
       R"({"workerId":"wrk_1","secrets":[{"key":"Z","value":"1"},{"key":"A","value":"two"}]})",
       "Failed to set environment variables"},
      {"delete_secret", [](auto& c) { return outcome(delete_secret(c, "wrk_1", "API_KEY")); },
       R"({"workerId":"wrk_1","key":"API_KEY"})", "Failed to unset environment variable"},
      {"pull_env", [](auto& c) { return outcome(pull_env(c, "wrk_1")); }, R"({"workerId":"wrk_1"})",
       "Failed to pull environment variables"},
      {"list_databases", [](auto& c) { return outcome(list_databases(c, "wrk_1")); }, R"({"workerId":"wrk_1"})",
       "Failed to list databases"},
      {"attach_database", [](auto& c) { return outcome(attach_database(c, "wrk_1", "", "col_1")); },
       R"({"workerId":"wrk_1","databaseKey":"","collectionId":"col_1"})", "Failed to attach worker database"},
      {"detach_database", [](auto& c) { return outcome(detach_database(c, "wrk_1", std::nullopt, std::nullopt)); },
       R"({"workerId":"wrk_1"})", "Failed to detach worker database"},
      {"detach_database", [](auto& c) { return outcome(detach_database(c, "wrk_1", "db", "col_1")); },
       R"({"workerId":"wrk_1","databaseKey":"db","collectionId":"col_1"})", "Failed to detach worker database"},
      {"list_functions", [](auto& c) { return outcome(list_functions(c)); }, "{}", "Failed to list tools"},
      {"describe_function", [](auto& c) { return outcome(describe_function(c, "search")); },
       R"({"functionName":"search"})", "Failed to get tool details"},
      {"call_function",
       [](auto& c) { return outcome(call_function(c, "search", {{"b", json{{"y", 1}, {"x", nullptr}}}, {"a", 2}})); },
       R"({"functionName":"search","functionArgs":{"a":2,"b":{"x":null,"y":1}}})", "Failed to call tool"},
      {"call_function", [](auto& c) { return outcome(call_function(c, "noop", {})); },
       R"({"functionName":"noop","functionArgs":{}})", "Failed to call tool"},
      {"get_workflow_run", [](auto& c) { return outcome(get_workflow_run(c, "wrk_1", "run_2", std::nullopt)); },
       R"({"workerId":"wrk_1","runId":"run_2"})", "Failed to get workflow run"},
      {"get_workflow_run", [](auto& c) { return outcome(get_workflow_run(c, "wrk_1", "run_2", "att_3")); },
       R"({"workerId":"wrk_1","runId":"run_2","attemptRunId":"att_3"})", "Failed to get workflow run"},
      {"get_workflow_run_logs",
       [](auto& c) { return outcome(get_workflow_run_logs(c, "wrk_1", "run_2", std::nullopt)); },
       R"({"workerId":"wrk_1","runId":"run_2"})", "Failed to get workflow run logs"},
      {"list_workflow_runs",
       [](auto& c) { return outcome(list_workflow_runs(c, "wrk_1", std::nullopt, "failed", 10, std::nullopt)); },
       R"({"workerId":"wrk_1","status":"failed","pageSize":10})", "Failed to list workflow runs"},
      {"list_workflow_runs",
       [](auto& c) { return outcome(list_workflow_runs(c, "wrk_1", "daily", "ok", 0, "c2")); },
       R"({"workerId":"wrk_1","workflowKey":"daily","status":"ok","pageSize":0,"cursor":"c2"})",
       "Failed to list workflow runs"},
      {"list_workflow_run_attempts",
       [](auto& c) { return outcome(list_workflow_run_attempts(c, "wrk_1", "run_2", 5, std::nullopt)); },
       R"({"workerId":"wrk_1","runId":"run_2","pageSize":5})", "Failed to list workflow run attempts"},
      {"cancel_workflow_run", [](auto& c) { return outcome(cancel_workflow_run(c, "wrk_1", "run_2", "att_3")); },
       R"({"workerId":"wrk_1","runId":"run_2","attemptRunId":"att_3"})", "Failed to cancel workflow run"},
      {"create_app", [](auto& c) { return outcome(create_app(c, "Shop", std::nullopt)); }, R"({"name":"Shop"})",
       "Failed to create app"},
      {"create_app", [](auto& c) { return outcome(create_app(c, "Shop", "Sells things")); },
       R"({"name":"Shop","description":"Sells things"})", "Failed to create app"},
      {"create_app_build", [](auto& c) { return outcome(create_app_build(c, "app_1")); }, R"({"appId":"app_1"})",
       "Failed to create app build"},
      {"complete_app_build", [](auto& c) { return outcome(complete_app_build(c, "app_1", 7)); },
       R"({"appId":"app_1","version":7})", "Failed to build app"},
      {"install_app_resources", [](auto& c) { return outcome(install_app_resources(c, "wrk_1")); },
       R"({"workerId":"wrk_1"})", "Failed to install app resources"},
  };
}

// The path of every call, under "/api/v3/".
const std::map<std::string, std::string>& paths() {
  // Maps each operation name to its path segment under "/api/v3/". Three names share
  // workersRunCapability, which is why the catalogue has fewer distinct paths than calls. The
  // map's size is also the count of distinct names cases() must have.
  static const std::map<std::string, std::string> names = {
      {"list_workers", "workersListWorkers"},
      {"get_worker", "workersGetWorker"},
      {"create_worker", "workersCreateWorker"},
      {"rename_worker", "workersRenameWorker"},
      {"delete_worker", "workersDeleteWorker"},
      {"update_worker", "workersUpdateWorker"},
      {"build_worker", "workersBuildWorker"},
      {"fetch_and_save_capabilities", "workersFetchAndSaveCapabilities"},
      {"create_worker_from_template", "workersCreateWorkerFromTemplate"},
      {"download_worker_source", "workersDownloadSource"},
      {"get_workers_availability", "workersGetAvailability"},
      {"get_worker_usage", "workersGetUsage"},
      {"list_capabilities", "workersListCapabilities"},
      {"run_capability", "workersRunCapability"},
      {"run_capability_stream", "workersRunCapability"},
      {"dry_run_sync_capability", "workersRunCapability"},
      {"set_capability_disabled", "workersUpdateCapabilityDisabled"},
      {"set_webhook_sync_verification", "workersUpdateWebhookSyncVerificationEnabled"},
      {"get_sync_status", "workersGetSyncStatus"},
      {"trigger_sync", "workersSyncForceRun"},
      {"get_sync_state", "workersSyncStateGet"},
      {"reset_sync_state", "workersSyncStateReset"},
      {"list_runs", "workersListRunsForWorker"},
      {"get_run_logs", "workersGetRunLogs"},
      {"start_oauth", "workersStartOauth"},
      {"get_oauth_token", "workersGetOauthToken"},
      {"get_oauth_redirect_uri", "workersGetOauthRedirectUri"},
      {"list_secrets", "workersListSecrets"},
      {"upsert_secrets", "workersUpsertSecrets"},
      {"delete_secret", "workersDeleteSecret"},
      {"pull_env", "workersPullEnv"},
      {"list_databases", "workersListDatabases"},
      {"attach_database", "workersAttachDatabase"},
      {"detach_database", "workersDetachDatabase"},
      {"list_functions", "workersListFunctions"},
      {"describe_function", "workersDescribeFunction"},
      {"call_function", "workersCallFunction"},
      {"get_workflow_run", "workersGetWorkflowRun"},
      {"get_workflow_run_logs", "workersGetWorkflowRunLogs"},
      {"list_workflow_runs", "workersListWorkflowRuns"},
      {"list_workflow_run_attempts", "workersListWorkflowRunAttempts"},
      {"cancel_workflow_run", "workersCancelWorkflowRun"},
      {"create_app", "appsCreateApp"},
      {"create_app_build", "appsCreateBuild"},
      {"complete_app_build", "appsCompleteBuild"},
      {"install_app_resources", "appsInstallAppResources"},
  };
  return names;
}

// The parse-failure text of every call whose answer is decoded.
const std::map<std::string, std::string>& parse_failures() {
  // Holds only calls that decode their answer into a record. A name absent here is required by the
  // main test to be streamed or unread, and its catalogue mode must agree.
  static const std::map<std::string, std::string> texts = {
      {"list_workers", "Failed to parse list workers response"},
      {"get_worker", "Failed to parse get worker response"},
      {"create_worker", "Failed to parse create worker response"},
      {"rename_worker", "Failed to parse rename worker response"},
      {"update_worker", "Failed to parse update worker response"},
      {"fetch_and_save_capabilities", "Failed to parse fetch capabilities response"},
      {"create_worker_from_template", "Failed to parse template worker response"},
      {"download_worker_source", "Failed to parse worker source download"},
      {"get_workers_availability", "Failed to parse Workers availability response"},
      {"get_worker_usage", "Failed to parse worker usage response"},
      {"list_capabilities", "Failed to parse list capabilities response"},
      {"run_capability", "Failed to parse execute capability response"},
      {"dry_run_sync_capability", "Failed to parse dry-run sync response"},
      {"set_capability_disabled", "Failed to parse update capability response"},
      {"set_webhook_sync_verification", "Failed to parse webhook verification response"},
      {"get_sync_status", "Failed to parse sync status response"},
      {"trigger_sync", "Failed to parse trigger sync response"},
      {"get_sync_state", "Failed to parse sync state response"},
      {"reset_sync_state", "Failed to parse sync state reset response"},
      {"list_runs", "Failed to parse list runs response"},
      {"get_run_logs", "Failed to parse get run logs response"},
      {"start_oauth", "Failed to parse start OAuth response"},
      {"get_oauth_token", "Failed to parse get OAuth token response"},
      {"get_oauth_redirect_uri", "Failed to parse OAuth redirect URI response"},
      {"list_secrets", "Failed to parse list environment variables response"},
      {"pull_env", "Failed to parse pull env response"},
      {"list_databases", "Failed to parse list databases response"},
      {"attach_database", "Failed to parse attach worker database response"},
      {"detach_database", "Failed to parse detach worker database response"},
      {"list_functions", "Failed to parse tools response"},
      {"describe_function", "Failed to parse tool details response"},
      {"call_function", "Failed to parse tool response"},
      {"get_workflow_run", "Failed to parse workflow run response"},
      {"get_workflow_run_logs", "Failed to parse workflow run logs response"},
      {"list_workflow_runs", "Failed to parse list workflow runs response"},
      {"list_workflow_run_attempts", "Failed to parse workflow run attempts response"},
      {"cancel_workflow_run", "Failed to parse cancelled workflow run response"},
      {"create_app", "Failed to parse create app response"},
      {"create_app_build", "Failed to parse create app build response"},
  };
  return texts;
}

// The calls whose answer is handed over open, and those whose answer is not read.
const std::set<std::string> kStreamed = {"build_worker", "run_capability_stream", "complete_app_build"};
// Every case name absent from parse_failures() must appear in one of these two sets. A streamed
// call succeeds on a truncated body because it hands the response over unread, and an unread call
// because it never looks at the body.
const std::set<std::string> kUnread = {"delete_worker", "upsert_secrets", "delete_secret", "install_app_resources"};

// Finds the catalogue row by operation name with a linear scan. A name with no row records a test
// failure and then aborts, since there is no row to return a reference to.
const EndpointSpec& row(const std::string& call) {
  for (const EndpointSpec* spec : endpoints::catalogue()) {
    if (spec->call == call) return *spec;
  }
  ADD_FAILURE() << "no catalogue row " << call;
  std::abort();
}

// Each test gets its own fake server and trace capture. The main test relies on a second route()
// for the same method and path taking over from the first.
class EndpointsTest : public ::testing::Test {
protected:
  // A client whose trace, under `verbose`, is captured in trace_.
  ApiClient client(bool verbose = false) {
    // A non-verbose client gets a default Tracer rather than one writing to trace_, which the last
    // test relies on to see nothing more traced.
    return testing::api_client(server_.base_url(), "tok_secret", verbose ? testing::tracer_to(trace_.fd()) : Tracer());
  }
  FakeBrivel server_;
  testing::CapturedFile trace_;
};

// Every row must have a unique name, a path under /api/v3/ and a non-empty context. It has an
// answer decoder and a parse-failure text exactly when it answers with a Record.
TEST_F(EndpointsTest, CatalogueRowsAreDistinctCallsUnderTheInternalApi) {
  std::set<std::string_view> calls;
  std::set<std::string_view> paths;
  for (const EndpointSpec* spec : endpoints::catalogue()) {
    EXPECT_TRUE(calls.insert(spec->call).second) << spec->call;
    paths.insert(spec->path);
    EXPECT_TRUE(spec->path.starts_with("/api/v3/")) << spec->call;
    EXPECT_FALSE(spec->context.empty()) << spec->call;
    // These two checks tie the Record mode both to having an answer decoder and to having a
    // parse-failure text.
    EXPECT_EQ(spec->answering == Answering::Record, spec->answer != nullptr) << spec->call;
    EXPECT_EQ(spec->answering == Answering::Record, !spec->parse_failure.empty()) << spec->call;
  }
  // 46 calls over 44 paths: the run-capability path serves three calls.
  // With the two sign-in paths and the Ravo path that makes the 47 paths of
  // the internal API.
  EXPECT_EQ(calls.size(), 46u);
  EXPECT_EQ(paths.size(), 44u);
}

// Compares the count of distinct names in cases() with the paths() table, then requires a case for
// every catalogue row. A new row therefore fails here until it has both a case and a path entry.
TEST_F(EndpointsTest, EveryCatalogueRowIsCovered) {
  std::set<std::string> covered;
  for (const Case& c : cases()) covered.insert(c.call);
  // Names repeated across cases, such as the two list_runs entries, collapse in the set, so the
  // distinct names are counted rather than the cases.
  EXPECT_EQ(covered.size(), paths().size());
  for (const EndpointSpec* spec : endpoints::catalogue()) {
    EXPECT_TRUE(covered.count(std::string(spec->call))) << spec->call << " has no case";
  }
}

// Every call: the exact body with the JSON content type and the bearer
// token; a 500 gives an error beginning with the context text; a 2xx whose
// body is not the answer gives the parse-failure text (exit code 5), while an
// unread answer is a success and a streamed answer is handed over open.
TEST_F(EndpointsTest, EveryCallSendsItsBodyAndMapsItsFailures) {
  // One client serves every case. Each case re-routes its own path before calling, so an earlier
  // case's route cannot answer a later one.
  ApiClient api = client();
  for (const Case& c : cases()) {
    // Labels any failure below with the case's name and body, since a single loop runs every case.
    SCOPED_TRACE(c.call + " " + c.body);
    const EndpointSpec& spec = row(c.call);

    // Emptying the log leaves requests() holding only this case's request, which the size check of
    // one depends on.
    server_.clear_log();
    // The 500 comes first, so every call, whatever its answering mode, is checked on the error
    // path before its success path.
    server_.route("POST", std::string(spec.path), FakeResponse::text(500, "upstream\n  exploded"));
    Status failed = c.invoke(api);
    ASSERT_FALSE(failed);
    // The message is the context, the status line, then the body with its newline and run of
    // spaces folded into one space, e.g. "Failed to list workers: 500 Internal Server Error
    // upstream exploded".
    EXPECT_EQ(failed.error().message(), c.context + ": 500 Internal Server Error upstream exploded");
    EXPECT_EQ(failed.error().status(), 500);
    // A server error gives exit code 5, as a parse failure does below, while the 401 test further
    // down expects 4.
    EXPECT_EQ(error::exit_code(failed.error()), 5);

    auto logged = server_.requests();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].method, "POST");
    // The target comes from the separate paths() table, not from spec.path, so the catalogue's
    // path is checked against an independent list.
    EXPECT_EQ(logged[0].target, "/api/v3/" + paths().at(c.call));
    EXPECT_EQ(logged[0].body, c.body);
    EXPECT_EQ(logged[0].header("content-type"), "application/json");
    EXPECT_EQ(logged[0].header("authorization"), "Bearer tok_secret");

    // A 200 whose body stops in the middle of an object. A call that decodes its answer must fail
    // with its parse text, while a streamed or unread call must still succeed.
    server_.route("POST", std::string(spec.path), FakeResponse::json(200, R"({"truncated": )"));
    Status malformed = c.invoke(api);
    if (auto parse = parse_failures().find(c.call); parse != parse_failures().end()) {
      EXPECT_EQ(spec.answering, Answering::Record);
      ASSERT_FALSE(malformed);
      EXPECT_EQ(malformed.error().message(), parse->second);
      EXPECT_EQ(error::exit_code(malformed.error()), 5);
      // In this table list_capabilities is the one call whose decode failure has kind
      // ResponseJson. Every other parse failure is expected to have kind Network.
      EXPECT_EQ(malformed.error().kind(),
                c.call == "list_capabilities" ? CliError::Kind::ResponseJson : CliError::Kind::Network);
      // The parse failure keeps a source error, whose own cause the next test inspects.
      ASSERT_NE(malformed.error().source(), nullptr);
    } else {
      EXPECT_TRUE(kStreamed.count(c.call) || kUnread.count(c.call));
      // The mode must agree with the set: Stream for names in kStreamed, Discard for those in
      // kUnread.
      EXPECT_EQ(spec.answering, kStreamed.count(c.call) ? Answering::Stream : Answering::Discard);
      EXPECT_TRUE(malformed) << malformed.error().message();
    }
  }
}

// A field of the wrong type, a number where a list of workers is expected, fails decoding. The
// JSON reader's message, which names a line and column, sits two levels down as the source's
// cause.
TEST_F(EndpointsTest, ParseFailureKeepsTheReaderErrorAsCause) {
  server_.route("POST", "/api/v3/workersListWorkers", FakeResponse::json(200, R"({"workers": 3})"));
  auto result = list_workers(client());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "Failed to parse list workers response");
  ASSERT_NE(result.error().source(), nullptr);
  ASSERT_NE(result.error().source()->cause(), nullptr);
  EXPECT_NE(result.error().source()->cause()->text().find("line 1 column"), std::string::npos)
      << result.error().source()->cause()->text();
}

// Unknown fields such as "extra" are ignored, and the nested value under "result" is kept as JSON.
// The build's upload URL and version 4 are read into their typed fields.
TEST_F(EndpointsTest, AnswersDecodeIntoTheirRecords) {
  server_.route("POST", "/api/v3/workersListWorkers", FakeResponse::json(200, R"({"workers":[]})"));
  auto workers = list_workers(client());
  ASSERT_TRUE(workers) << workers.error().message();
  EXPECT_TRUE(workers->workers.empty());

  server_.route("POST", "/api/v3/workersCallFunction",
                FakeResponse::json(200, R"({"result":{"rows":[1,2]},"extra":true})"));
  auto called = call_function(client(), "search", {});
  ASSERT_TRUE(called) << called.error().message();
  EXPECT_EQ(called->result, (json{{"rows", {1, 2}}}));

  server_.route("POST", "/api/v3/appsCreateBuild",
                FakeResponse::json(200, R"({"sourceUpload":{"url":"https://up.example/b","fields":{"k":"v"}},"version":4})"));
  auto build = create_app_build(client(), "app_1");
  ASSERT_TRUE(build) << build.error().message();
  EXPECT_EQ(build->source_upload.url, "https://up.example/b");
  EXPECT_EQ(build->version, 4u);
}

// An unread call succeeds whether the body is empty (204) or 256 * 1024 = 262144 bytes of 'x',
// which is not JSON at all.
TEST_F(EndpointsTest, UnreadAnswersSucceedWithAnyBodyOrNone) {
  server_.route("POST", "/api/v3/workersDeleteWorker", FakeResponse::empty(204));
  EXPECT_TRUE(delete_worker(client(), "wrk_1"));
  server_.route("POST", "/api/v3/workersDeleteWorker", FakeResponse::text(200, std::string(256 * 1024, 'x')));
  EXPECT_TRUE(delete_worker(client(), "wrk_1"));
}

// A streamed call returns the open response. read_line then yields each line without its newline,
// and finally false once the body ends.
TEST_F(EndpointsTest, StreamedCallsHandOverTheOpenResponseLineByLine) {
  server_.route("POST", "/api/v3/workersBuildWorker",
                FakeResponse::lines({R"({"type":"log","message":"one"})", R"({"type":"done"})"}));
  auto opened = build_worker(client(), "wrk_1");
  ASSERT_TRUE(opened) << opened.error().message();
  std::vector<std::string> lines;
  std::string line;
  while (true) {
    auto more = opened->read_line(line);
    ASSERT_TRUE(more);
    if (!*more) break;
    lines.push_back(line);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{R"({"type":"log","message":"one"})", R"({"type":"done"})"}));
}

TEST_F(EndpointsTest, UnauthorizedAndRefusedConnectionsKeepTheContext) {
  server_.route("POST", "/api/v3/workersUpdateCapabilityDisabled", FakeResponse::empty(401));
  auto unauthorized = set_capability_disabled(client(), "wrk_1", "s", "sync", true);
  ASSERT_FALSE(unauthorized);
  // A 401 gives the context followed by ": unauthorized" and exit code 4, with the context built
  // from the type argument "sync".
  EXPECT_EQ(unauthorized.error().message(), "Unable to update sync capability: unauthorized");
  EXPECT_EQ(error::exit_code(unauthorized.error()), 4);

  // Nothing is expected to listen on port 1 of the loopback address. The refused connection is
  // then of kind Network, and the message is the bare context with no status text.
  ApiClient nowhere = testing::api_client("http://127.0.0.1:1", "tok");
  auto refused = get_worker(nowhere, "wrk_1");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), CliError::Kind::Network);
  EXPECT_EQ(refused.error().message(), "Failed to get worker");
}


// With a verbose client the received body is traced even though decoding it fails, so the
// offending "nope" appears in the trace.
TEST_F(EndpointsTest, VerboseListCapabilitiesShowsTheBodyEvenWhenItFailsToDecode) {
  server_.route("POST", "/api/v3/workersListCapabilities", FakeResponse::json(200, R"({"capabilities":"nope"})"));
  std::string shown;
  {
    auto result = list_capabilities(client(/*verbose=*/true), "wrk_1");
    // The trace so far is kept as the baseline that the non-verbose call below must leave
    // unchanged.
    shown = trace_.contents();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), "Failed to parse list capabilities response");
  }
  EXPECT_NE(shown.find("\"nope\""), std::string::npos) << shown;

  {
    // The same list_capabilities failure, now without a tracer, must add nothing to the capture.
    auto result = list_capabilities(client(/*verbose=*/false), "wrk_1");
    EXPECT_FALSE(result);
    EXPECT_EQ(trace_.contents(), shown) << "nothing more traced";
  }
}

}  // namespace
}  // namespace brv::api::endpoints_test
