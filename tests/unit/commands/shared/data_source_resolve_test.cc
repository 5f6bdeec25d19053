// Data-source ID resolution in-process against the fake public API: the
// request cases, the 404 rules, the entry reading and the version header.
#include "commands/shared/data_source_resolve.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/fake_brivel.h"
#include "support/test_context.h"

namespace brv::commands::shared {
namespace {

using testing::FakeBrivel;
using testing::FakeResponse;
using testing::TestContext;

// kId is the ID passed in; kSource is the data-source ID that the fake database lists.
constexpr const char* kId = "11111111-2222-4333-8444-555555555555";
constexpr const char* kSource = "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee";

class ResolveTest : public ::testing::Test {
protected:
  // Points both the API and the API-description base URLs at the fake server and sets a token,
  // workspace and version, so every request reaches the fake and carries known headers.
  ResolveTest() {
    t_.env().set("BRIVEL_API_BASE_URL", server_.base_url());
    t_.env().set("BRIVEL_API_DOCS_BASE_URL", server_.base_url());
    t_.env().set("BRIVEL_API_TOKEN", "tok");
    t_.env().set("BRIVEL_WORKSPACE_ID", "ws");
    t_.env().set("BRIVEL_API_VERSION", "2025-01-01");
  }

  // The default argument keeps each test's database route on kId.
  std::string database_path(const std::string& id = kId) const { return std::string("/v1/databases/") + id; }
  std::string source_path(const std::string& id) const { return std::string("/v1/data_sources/") + id; }

  // Tests call this again for the same path and expect the new response to take the place of the
  // earlier one.
  void serve_database(const std::string& body, int status = 200) {
    server_.route("GET", database_path(), FakeResponse::json(status, body));
  }

  FakeBrivel server_;
  TestContext t_;
};

// Entry reading is lenient. A non-string id or name, a null name and a non-object entry all read
// as empty strings, and every entry is kept, so the list has five refs.
TEST(DataSourceRefs, EntriesAndChoices) {
  const auto refs = data_source_refs_from_values(nlohmann::json::parse(
      R"([{"id":"a","name":"A"},{"id":"b"},{"name":"C","id":3},"x",{"id":"d","name":null}])"));
  const std::vector<DataSourceRef> expected = {{"a", "A"}, {"b", ""}, {"", "C"}, {"", ""}, {"d", ""}};
  EXPECT_EQ(refs, expected);
  // Each choice is "name (id)", with empty parts left empty.
  EXPECT_EQ(format_data_source_choices(refs),
            (std::vector<std::string>{"A (a)", " (b)", "C ()", " ()", " (d)"}));
  // A value that is not an array gives no refs.
  EXPECT_TRUE(data_source_refs_from_values(nlohmann::json(nullptr)).empty());
}

// One GET carries the version from BRIVEL_API_VERSION and the token as a Bearer authorization. The
// total count of 1 shows that no other request, such as one for the API description, was made.
TEST_F(ResolveTest, OneDataSourceGivesItsId) {
  serve_database(std::string(R"({"data_sources":[{"id":")") + kSource + R"(","name":"Tasks"}]})");
  auto resolved = resolve_database_data_source(t_.ctx(), std::nullopt, kId);
  ASSERT_TRUE(resolved) << resolved.error().message();
  EXPECT_EQ(*resolved, kSource);
  auto sent = server_.requests_to(database_path());
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "GET");
  EXPECT_EQ(sent[0].header("brivel-version"), "2025-01-01");
  EXPECT_EQ(sent[0].header("authorization"), "Bearer tok");
  EXPECT_EQ(server_.request_count(), 1u);
}

TEST_F(ResolveTest, NoneOrSeveralDataSourcesAreUserErrors) {
  struct Case {
    std::string body;
    std::string message;
    std::string hint;
  };
  const std::string none = std::string("Database `") + kId + "` has no data sources.";
  // A body without a usable data_sources array, whether empty, missing, null or not an object,
  // reads as none. Several are listed as "name (id)", joined by commas and ended with a period.
  const std::vector<Case> cases = {
      {R"({"data_sources":[]})", none, "Open the database in Brivel and confirm it contains a table."},
      {R"({})", none, "Open the database in Brivel and confirm it contains a table."},
      {R"({"data_sources":null})", none, "Open the database in Brivel and confirm it contains a table."},
      {R"([1,2])", none, "Open the database in Brivel and confirm it contains a table."},
      {R"({"data_sources":[{"id":"1","name":"a"},{"id":"2","name":"b"},{"id":"3","name":"c"}]})",
       std::string("Database `") + kId + "` has 3 data sources: a (1), b (2), c (3).",
       "Retry with one of the data source IDs."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    serve_database(c.body);
    auto resolved = resolve_database_data_source(t_.ctx(), std::nullopt, kId);
    ASSERT_FALSE(resolved);
    EXPECT_EQ(resolved.error().kind(), CliError::Kind::User);
    EXPECT_EQ(resolved.error().message(), c.message);
    EXPECT_EQ(resolved.error().hint(), c.hint);
  }
}

// A single entry is taken even without an id; its empty string comes back as the resolved ID
// rather than as an error.
TEST_F(ResolveTest, ANamelessSingleEntryWithoutIdResolvesToEmpty) {
  serve_database(R"({"data_sources":[{"name":"x"}]})");
  auto resolved = resolve_database_data_source(t_.ctx(), std::nullopt, kId);
  ASSERT_TRUE(resolved);
  EXPECT_EQ(*resolved, "");
}

// A 404 from the database lookup is not an error: the input ID comes back unchanged.
TEST_F(ResolveTest, UnknownDatabaseHandsTheIdBack) {
  serve_database(R"({"message":"not found"})", 404);
  auto resolved = resolve_database_data_source(t_.ctx(), std::nullopt, kId);
  ASSERT_TRUE(resolved) << resolved.error().message();
  EXPECT_EQ(*resolved, kId);
  EXPECT_EQ(server_.request_count(), 1u);

  // Other failing statuses keep their status, and a 200 whose body is not JSON becomes a parse
  // error.
  serve_database(R"({"message":"boom"})", 500);
  auto failed = resolve_database_data_source(t_.ctx(), std::nullopt, kId);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().status(), 500);

  serve_database("not json");
  auto unparsable = resolve_database_data_source(t_.ctx(), std::nullopt, kId);
  ASSERT_FALSE(unparsable);
  EXPECT_EQ(unparsable.error().message(), "Failed to parse the database response");
}

// Slash and question mark are percent-encoded so the ID stays one path segment. The dots are kept,
// but with the slashes encoded they cannot climb the path. The route answers 404 so that the call
// succeeds by handing the ID back.
TEST_F(ResolveTest, AnIdIsSentAsOnePathSegment) {
  server_.route("GET", "/v1/databases/a%2F..%2Fb%3Fc", FakeResponse::json(404, "{}"));
  auto resolved = resolve_database_data_source(t_.ctx(), std::nullopt, "a/../b?c");
  ASSERT_TRUE(resolved);
  auto sent = server_.requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].target, "/v1/databases/a%2F..%2Fb%3Fc");
}

// With the variable empty, the version comes from the brivelVersion enum in the API description,
// fetched once from the docs base URL. From this two-value list the test expects 2026-02-02.
TEST_F(ResolveTest, EmptyVersionVariableTakesTheDescriptionsVersion) {
  server_.route("GET", "/openapi.json",
                FakeResponse::json(200, R"({"components":{"parameters":{"brivelVersion":{"schema":{"enum":["2026-02-02","2025-01-01"]}}}}})"));
  serve_database(R"({"data_sources":[{"id":"x","name":"n"}]})");
  t_.env().set("BRIVEL_API_VERSION", "");
  ASSERT_TRUE(resolve_database_data_source(t_.ctx(), std::nullopt, kId));
  EXPECT_EQ(server_.requests_to(database_path()).back().header("brivel-version"), "2026-02-02");
  EXPECT_EQ(server_.requests_to("/openapi.json").size(), 1u);

  // A given version wins over the variable.
  t_.env().set("BRIVEL_API_VERSION", "2024-04-04");
  // An explicit version argument wins over the variable; with none, the variable is used again.
  ASSERT_TRUE(resolve_database_data_source(t_.ctx(), std::string("2023-03-03"), kId));
  EXPECT_EQ(server_.requests_to(database_path()).back().header("brivel-version"), "2023-03-03");
  ASSERT_TRUE(resolve_database_data_source(t_.ctx(), std::nullopt, kId));
  EXPECT_EQ(server_.requests_to(database_path()).back().header("brivel-version"), "2024-04-04");
}

class QueryResolveTest : public ResolveTest {
protected:
  // Builds a client pinned to version 2025-01-01 and passes it, with the same context, to
  // resolve_query_data_source. A failed client build is returned as the error.
  Result<ResolvedDataSource> resolve(const std::string& id) {
    Result<PublicApiClient> api = public_api_client_for(t_.ctx(), std::string("2025-01-01"));
    if (!api) return std::move(api).error();
    return resolve_query_data_source(t_.ctx(), *api, id);
  }
  // The request paths in the order they were made, used to check which requests each case sent.
  std::vector<std::string> paths() const {
    std::vector<std::string> out;
    for (const auto& request : server_.requests()) out.push_back(request.path);
    return out;
  }
};

// Routes persist across clear_log, which only empties the request log, so later cases reuse the
// data-source 404 set in the second case.
TEST_F(QueryResolveTest, TheFourCasesOfTheRequestTable) {
  // An existing data source: one request.
  server_.route("GET", source_path(kId), FakeResponse::json(200, R"({"object":"data_source"})"));
  auto direct = resolve(kId);
  ASSERT_TRUE(direct) << direct.error().message();
  EXPECT_EQ(direct->data_source_id, kId);
  EXPECT_EQ(direct->response.status(), 200);
  // The 200 response itself is kept in the result alongside the ID.
  EXPECT_EQ(paths(), std::vector<std::string>{source_path(kId)});

  // A database with one data source: 404, the database, the new ID.
  server_.clear_log();
  server_.route("GET", source_path(kId), FakeResponse::json(404, R"({"message":"no"})"));
  serve_database(std::string(R"({"data_sources":[{"id":")") + kSource + R"(","name":"T"}]})");
  server_.route("GET", source_path(kSource), FakeResponse::json(200, "{}"));
  auto via_database = resolve(kId);
  ASSERT_TRUE(via_database) << via_database.error().message();
  EXPECT_EQ(via_database->data_source_id, kSource);
  // There are three requests: the data-source 404, the database, and the data source of the listed
  // ID.
  EXPECT_EQ(paths(), (std::vector<std::string>{source_path(kId), database_path(), source_path(kSource)}));

  // A database with several: the user error, no third request.
  server_.clear_log();
  serve_database(R"({"data_sources":[{"id":"1","name":"a"},{"id":"2","name":"b"}]})");
  auto several = resolve(kId);
  ASSERT_FALSE(several);
  EXPECT_EQ(several.error().kind(), CliError::Kind::User);
  // Several data sources stop after the database request with a User error.
  EXPECT_EQ(paths(), (std::vector<std::string>{source_path(kId), database_path()}));

  // Neither: the data-source request's own 404.
  server_.clear_log();
  serve_database(R"({"message":"unknown database"})", 404);
  auto neither = resolve(kId);
  ASSERT_FALSE(neither);
  EXPECT_EQ(neither.error().status(), 404);
  // The error is the first request's 404, whose message "no" appears, and not the database's
  // "unknown database".
  EXPECT_NE(neither.error().message().find("no"), std::string::npos);
  EXPECT_EQ(neither.error().message().find("unknown database"), std::string::npos) << neither.error().message();
  EXPECT_EQ(paths(), (std::vector<std::string>{source_path(kId), database_path()}));
}

// A 403 ends after one request; it does not lead to the database lookup.
TEST_F(QueryResolveTest, OtherFailuresStopAtOnce) {
  server_.route("GET", source_path(kId), FakeResponse::json(403, R"({"message":"forbidden"})"));
  auto forbidden = resolve(kId);
  ASSERT_FALSE(forbidden);
  EXPECT_EQ(forbidden.error().status(), 403) << forbidden.error().message();
  EXPECT_EQ(server_.request_count(), 1u);

  server_.route("GET", source_path(kId), FakeResponse::json(404, "{}"));
  // When the database lookup fails with another status, that status is returned, not the first
  // 404.
  serve_database(R"({"message":"boom"})", 500);
  auto database_failed = resolve(kId);
  ASSERT_FALSE(database_failed);
  EXPECT_EQ(database_failed.error().status(), 500);

  // A database listing the input's own ID as its one data source ends with status 404, not a
  // success.
  serve_database(std::string(R"({"data_sources":[{"id":")") + kId + R"(","name":"same"}]})");
  auto same = resolve(kId);
  ASSERT_FALSE(same);
  EXPECT_EQ(same.error().status(), 404);
}

}  // namespace
}  // namespace brv::commands::shared
