// `brv datasources create-from-ravo` and `subsets list` through the built
// program: the alpha gate, the tool requests and the printed results.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "e2e/datasources/datasources_e2e.h"

namespace brv::testing::datasources_ravo_test {
namespace {

// Used as the `--parent` of the create tests and as the data source ID of the subsets tests; the
// subsets body check expects it sent unchanged in this dashed form.
constexpr const char* kSource = "6d8e4f2b-3c5e-4f70-9bac-1d2e3f4a5b6c";
// Each path is both routed on the fake server and passed to requests_to, so the two must stay
// identical.
constexpr const char* kCreatePath = "/v1/tools/create_database_from_ravo_table";
constexpr const char* kSubsetsPath = "/v1/tools/get_data_source_subsets";

// A complete success answer with created true; tests that need another shape or flag route their
// own body over it.
const std::string kCreated =
    R"({"created":true,"database_id":"db1","data_source_id":"ds1","view_id":"v1","model_view_id":"mv1","table_id":"t1"})";

// The constructor opens the Ravo alpha for every test through the variable, so a test that wants
// the gate closed must change that entry rather than rely on a default.
class DatasourcesRavoTest : public DatasourcesE2eTest {
protected:
  DatasourcesRavoTest() { options_.env.push_back({"BRIVEL_CLI_EXPERIMENTS", "ravo"}); }
};

// config.json lists ravo but the variable names only apps, so both commands must still be refused:
// the variable decides over the file, and the refusal comes before any request.
TEST_F(DatasourcesRavoTest, BothNeedTheAlphaWhateverConfigSays) {
  std::filesystem::create_directories(sandbox_.brivel_home());
  std::ofstream(sandbox_.brivel_home() / "config.json") << R"({"version":1,"experiments":["ravo"]})";
  // Edited in place because the fixture already pushed this variable; appending a second entry
  // would leave two values for one name.
  for (auto& [name, value] : options_.env) {
    if (name == "BRIVEL_CLI_EXPERIMENTS") value = "apps";
  }
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"create-from-ravo", "t1", "--parent", "40e104cd477e81be9aaef5322cd1cb74"}, {"subsets", "ls", kSource}}) {
    ProcessResult result = run(args);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.err.find("This command is part of the Ravo alpha."), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("Run `brv experiments enable ravo`, or set BRIVEL_CLI_EXPERIMENTS=ravo."),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.out, "");
  }
  // Zero requests shows the gate stops the command before it reaches the network.
  EXPECT_EQ(server_.request_count(), 0u);
}

// With a page URL as `--parent`, the ID after `p=` is the one sent, dashed as 8-4-4-4-12, not the
// ID in the path. The body keys come out in alphabetical order.
TEST_F(DatasourcesRavoTest, CreatePostsTheToolArgumentsInKeyOrder) {
  server_.route("POST", kCreatePath, FakeResponse::json(200, kCreated));
  ProcessResult result =
      run({"create-from-ravo", "t1", "--parent",
           "https://www.brivel.com/Acceptance-40e104cd477e81be9aaef5322cd1cb74?p=0f8fad5bd9cb469fa16570867728950e",
           "--idempotency-key", "k", "--plain"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  // The plain line is database, data source, view, model view and the created flag, tab-separated;
  // table_id is not printed.
  EXPECT_EQ(result.out, "db1\tds1\tv1\tmv1\ttrue\n");
  EXPECT_EQ(result.err, "");
  auto sent = server_.requests_to(kCreatePath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(sent[0].body,
            R"({"idempotency_key":"k","parent_page_id":"0f8fad5b-d9cb-469f-a165-70867728950e","table_id":"t1"})");
  EXPECT_EQ(sent[0].header("authorization"), "Bearer tok-1");
  EXPECT_EQ(sent[0].header("brivel-version"), "2026-03-11");
}

TEST_F(DatasourcesRavoTest, CreateOnATerminal) {
  server_.route("POST", kCreatePath, FakeResponse::json(200, kCreated));
  const std::string screen = run_on_terminal({"create-from-ravo", "t1", "--parent", kSource});
  // rfind at position 0 asserts the screen begins with this aligned block, rather than merely
  // containing it.
  EXPECT_EQ(screen.rfind("Database     db1\r\nData source  ds1\r\nFirst view   v1\r\nModel view   mv1\r\n", 0), 0u)
      << screen;
  // The UTF-8 bytes of the check mark that precedes the success line.
  EXPECT_NE(screen.find("\xE2\x9C\x94"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Created the database"), std::string::npos) << screen;

  // A second route for the same path replaces the first, so created false gets the already-exists
  // wording instead.
  server_.route("POST", kCreatePath,
                FakeResponse::json(200, R"({"created":false,"database_id":"db1","data_source_id":"ds1","view_id":"v1",)"
                                        R"("model_view_id":"mv1","table_id":"t1"})"));
  EXPECT_NE(run_on_terminal({"create-from-ravo", "t1", "--parent", kSource})
                .find("The table already has a database; showing it"),
            std::string::npos);
}

TEST_F(DatasourcesRavoTest, CreateRefusesAnAnswerOfTheWrongShape) {
  // The answer lacks view_id, which is enough to fail the shape check with exit 1 and nothing
  // printed to stdout.
  server_.route("POST", kCreatePath,
                FakeResponse::json(200, R"({"created":true,"database_id":"db1","data_source_id":"ds1",)"
                                        R"("model_view_id":"mv1","table_id":"t1"})"));
  ProcessResult result = run({"create-from-ravo", "t1", "--parent", kSource});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.err.find("Failed to parse the created database"), std::string::npos) << result.err;
  EXPECT_EQ(result.out, "");

  // A body that is not JSON fails earlier, with the tool-result message rather than the
  // created-database one.
  server_.route("POST", kCreatePath, FakeResponse::text(200, "not json"));
  result = run({"create-from-ravo", "t1", "--parent", kSource});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.err.find("Failed to parse the tool result"), std::string::npos) << result.err;
}

TEST_F(DatasourcesRavoTest, SubsetsWorkedExample) {
  // The answer has no sync or edit timestamps, an empty problems list and has_more_rows false; the
  // table below shows how each is rendered.
  server_.route("POST", kSubsetsPath,
                FakeResponse::json(200, std::string(R"({"data_source_id":")") + kSource +
                                            R"(","table_id":"t1","model_view_id":"mv1","views":[{"view_id":"v1",)"
                                            R"("name":"Open tasks","limit":500,"state":"fits","included_rows":12,)"
                                            R"("has_more_rows":false,"problems":[]}]})"));
  const std::string screen = run_on_terminal({"subsets", "ls", kSource});
  // A missing sync time reads "never", has_more_rows false reads "no", and an empty problems list
  // leaves the last column blank, so the row ends after "no".
  EXPECT_EQ(screen,
            "Last full sync started  never\r\n"
            "\r\n"
            "VIEW ID  NAME        STATE  LIMIT  ROWS  SPILLING  PROBLEMS\r\n"
            "v1       Open tasks  fits   500    12    no\r\n");
  auto sent = server_.requests_to(kSubsetsPath);
  ASSERT_EQ(sent.size(), 1u);
  // The request carries only data_source_id, even though the answer holds more fields.
  EXPECT_EQ(sent[0].body, std::string(R"({"data_source_id":")") + kSource + "\"}");

  // `list` and `ls` both work; in JSON the absent timestamps appear as explicit nulls.
  ProcessResult json = run({"subsets", "list", kSource, "--json"});
  EXPECT_EQ(json.exit_code, 0) << json.err;
  EXPECT_NE(json.out.find("\"last_full_sync_started_at\": null"), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"subset_edited_at\": null"), std::string::npos) << json.out;
}

TEST_F(DatasourcesRavoTest, SubsetsRefusesAnAnswerOfTheWrongShape) {
  // views is an object here instead of an array, which must be rejected.
  server_.route("POST", kSubsetsPath,
                FakeResponse::json(200, R"({"data_source_id":"d","table_id":"t","model_view_id":"m","views":{}})"));
  ProcessResult result = run({"subsets", "list", kSource});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.err.find("Failed to parse the data source subsets"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace brv::testing::datasources_ravo_test
