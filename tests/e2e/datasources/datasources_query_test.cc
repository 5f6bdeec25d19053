// `brv datasources query` through the built program against the fake
// public API: paging, request bodies, property selection, hints, filters
// from standard input and the printed pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "e2e/datasources/datasources_e2e.h"

namespace brv::testing::datasources_query_test {
namespace {

using nlohmann::json;

// The data source every test queries: its ID forms both the GET path that describes the source and
// the POST path of its query.
constexpr const char* kSource = "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee";

// Each test starts with the source described by the constructor. Tests that route the same method
// and path again rely on the later route being the one that answers.
class DatasourcesQueryTest : public DatasourcesE2eTest {
protected:
  // A source with no properties, so tests that do not care about property selection still get an
  // answer to the GET that comes before the query.
  DatasourcesQueryTest() { serve_source(R"({"object":"data_source","properties":{}})"); }

  static std::string source_path() { return std::string("/v1/data_sources/") + kSource; }
  static std::string query_path() { return source_path() + "/query"; }

  void serve_source(const std::string& body) { server_.route("GET", source_path(), FakeResponse::json(200, body)); }
  void serve_pages(const std::string& body) { server_.route("POST", query_path(), FakeResponse::json(200, body)); }

  // Parses each logged query body into JSON so comparisons ignore key order and spacing;
  // json::parse throws if a body is not JSON.
  std::vector<json> query_bodies() const {
    std::vector<json> bodies;
    for (const LoggedRequest& request : server_.requests_to(query_path())) bodies.push_back(json::parse(request.body));
    return bodies;
  }
};

// The handler answers with exactly page_size results and the cursor "c<call number>". With --limit
// 250 and pages of at most 100, the bodies ask for 100, 100 and then the remaining 50. After the
// third call the next cursor is "c3" with has_more still true, and that cursor is what the output
// reports.
TEST_F(DatasourcesQueryTest, PagesUpToTheLimitFollowingTheCursors) {
  int calls = 0;
  server_.route("POST", query_path(), [&calls](const LoggedRequest& request) {
    const json body = json::parse(request.body);
    json results = json::array();
    for (int i = 0; i < body["page_size"].get<int>(); ++i) results.push_back({{"id", "p"}});
    ++calls;
    return FakeResponse::json(
        200, json{{"results", results}, {"has_more", true}, {"next_cursor", "c" + std::to_string(calls)}}.dump());
  });
  ProcessResult result = run({"query", kSource, "--limit", "250", "--json"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  const std::vector<json> bodies = query_bodies();
  ASSERT_EQ(bodies.size(), 3u);
  EXPECT_EQ(bodies[0], json::parse(R"({"page_size":100})"));
  EXPECT_EQ(bodies[1], json::parse(R"({"page_size":100,"start_cursor":"c1"})"));
  EXPECT_EQ(bodies[2], json::parse(R"({"page_size":50,"start_cursor":"c2"})"));
  const json out = json::parse(result.out);
  EXPECT_EQ(out["results"].size(), 250u);
  EXPECT_EQ(out["has_more"], true);
  EXPECT_EQ(out["next_cursor"], "c3");
}

// The filter comes back with its keys in sorted order. "Due Date desc" becomes descending, while
// "-s Name" without a direction becomes ascending. A limit of 120 asks for 100, and has_more false
// stops after one request. The fixture's version adds no query string.
TEST_F(DatasourcesQueryTest, BodyWithFilterSortsAndCursor) {
  serve_pages(R"({"results":[],"has_more":false,"next_cursor":null})");
  ProcessResult result = run({"query", kSource, "--filter", R"({"property":"Done","checkbox":{"equals":true}})",
                              "--sort", "Due Date desc", "-s", "Name", "--start-cursor", "c", "--limit", "120"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  auto sent = server_.requests_to(query_path());
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body,
            R"({"filter":{"checkbox":{"equals":true},"property":"Done"},"page_size":100,"sorts":[{"direction":)"
            R"("descending","property":"Due Date"},{"direction":"ascending","property":"Name"}],"start_cursor":"c"})");
  EXPECT_EQ(sent[0].query, "");
  EXPECT_EQ(sent[0].header("brivel-version"), "2026-03-11");
}

// Appending a second BRIVEL_API_VERSION is expected to override the fixture's one. Under this
// version the property IDs go out as filter_properties pairs, and each ID is percent-encoded
// again: "a%3Bc" becomes "a%253Bc".
TEST_F(DatasourcesQueryTest, PropertySelectionFromVersion20261201) {
  serve_source(R"({"properties":{"Name":{"id":"title"},"Done":{"id":"a%3Bc"}}})");
  serve_pages(R"({"results":[{"id":"p1","properties":{"Name":{"type":"title","title":[]}}}],"has_more":false})");
  options_.env.push_back({"BRIVEL_API_VERSION", "2026-12-01"});
  ProcessResult result = run({"query", kSource, "--plain"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  auto sent = server_.requests_to(query_path());
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].query, "filter_properties=a%253Bc&filter_properties=title");
  EXPECT_EQ(result.err, "");  // the pairs went out: no warning
}

// Each pair is 18 bytes of "filter_properties=" plus its ID. 99 pairs of 18+61=79 make 7821, the
// last pair adds 18+63=81 for 7902, and 99 "&" separators bring it to 8001. The IDs are all "x",
// so encoding leaves the lengths unchanged.
TEST_F(DatasourcesQueryTest, TooManyPropertiesAreNotSelectedAndWarnOnce) {
  // 100 pairs of "filter_properties=<ID>" joined by "&": IDs of 61 bytes
  // and one of 63 make 8001 bytes.
  json properties = json::object();
  for (int i = 0; i < 100; ++i) {
    properties["p" + std::to_string(1000 + i)] = {{"id", std::string(i == 99 ? 63 : 61, 'x')}};
  }
  serve_source(json{{"properties", properties}}.dump());
  serve_pages(R"({"results":[{"id":"p1","properties":{"a":{}}},{"id":"p2","properties":{"b":{}}}],"has_more":false})");
  options_.env.push_back({"BRIVEL_API_VERSION", "2026-12-01"});
  ProcessResult result = run({"query", kSource, "--plain"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  auto sent = server_.requests_to(query_path());
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].query, "");
  const std::string warning = "Pages include only some properties. This data source has 100 properties";
  EXPECT_NE(result.err.find(warning), std::string::npos) << result.err;
  // The first and last occurrence are at the same place, so the warning appears once even though
  // two pages are printed.
  EXPECT_EQ(result.err.find(warning), result.err.rfind(warning));
}

// When the data source GET returns 404, the program also tries the database path for the same ID
// once, then exits with code 5 and the hint.
TEST_F(DatasourcesQueryTest, UnknownTargetGetsTheNotFoundHint) {
  server_.route("GET", source_path(), FakeResponse::json(404, R"({"code":"object_not_found","message":"nope"})"));
  ProcessResult result = run({"query", kSource});
  EXPECT_EQ(result.exit_code, 5);
  EXPECT_NE(result.err.find(std::string("Could not find a data source or database with ID `") + kSource + "`"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(server_.requests_to(std::string("/v1/databases/") + kSource).size(), 1u);
}

// A 400 validation error naming a sort property keeps exit code 5 and adds the case-sensitivity
// hint.
TEST_F(DatasourcesQueryTest, RefusedSortGetsItsHint) {
  server_.route("POST", query_path(),
                FakeResponse::json(400, R"({"code":"validation_error","message":"Could not find sort property with )"
                                        R"(name or id: due"})"));
  ProcessResult result = run({"query", kSource, "--sort", "due"});
  EXPECT_EQ(result.exit_code, 5);
  EXPECT_NE(result.err.find("Sort property names are case-sensitive."), std::string::npos) << result.err;
}

TEST_F(DatasourcesQueryTest, FilterFromStandardInput) {
  serve_pages(R"({"results":[],"has_more":false})");
  BrvRunOptions options = options_;
  options.stdin_text = R"({"property":"Done","checkbox":{"equals":false}})";
  ProcessResult result = sandbox_.run({"datasources", "query", kSource, "--filter-file", "-"}, options);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  const std::vector<json> bodies = query_bodies();
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0]["filter"], json::parse(options.stdin_text));
}

// The empty filter is rejected locally with exit code 1, before even the GET of the source.
TEST_F(DatasourcesQueryTest, EmptyFilterFailsBeforeAnyRequest) {
  ProcessResult result = run({"query", kSource, "--filter", ""});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.err.find("Failed to parse --filter JSON"), std::string::npos) << result.err;
  EXPECT_EQ(server_.request_count(), 0u);
}

// --json pretty-prints with sorted keys. Without a terminal the plain run prints nothing on either
// stream. On a pseudo-terminal a message appears instead, its newline shown as "\r\n" by the
// terminal.
TEST_F(DatasourcesQueryTest, EmptyDataSource) {
  serve_pages(R"({"results":[],"has_more":false,"next_cursor":null})");
  ProcessResult json_run = run({"query", kSource, "--json"});
  EXPECT_EQ(json_run.exit_code, 0) << json_run.err;
  EXPECT_EQ(json_run.out, "{\n  \"has_more\": false,\n  \"next_cursor\": null,\n  \"results\": []\n}\n");
  ProcessResult plain = run({"query", kSource});
  EXPECT_EQ(plain.out, "");
  EXPECT_EQ(plain.err, "");
  EXPECT_EQ(run_on_terminal({"query", kSource}), "No pages found in this data source.\r\n");
}

// On a terminal the title pieces are joined ("Buy " + "milk"), a true checkbox shows as a check
// mark, and the columns are padded to the widest cell plus two. The plain run puts tab-separated
// rows on stdout and the more-results line on stderr.
TEST_F(DatasourcesQueryTest, WorkedExampleWithTheMoreResultsLine) {
  serve_pages(R"({"results":[{"id":"p1","properties":{"Name":{"type":"title","title":[{"plain_text":"Buy "},)"
              R"({"plain_text":"milk"}]},"Done":{"type":"checkbox","checkbox":true}}},{"id":"p22","properties":)"
              R"({"Name":{"type":"title","title":[]}}}],"has_more":true,"next_cursor":"c9"})");
  EXPECT_EQ(run_on_terminal({"query", kSource, "--limit", "2"}),
            "ID   Done  Name\r\n"
            "p1   \u2713     Buy milk\r\n"
            "p22        \r\n"
            "\r\n"
            "More results available. Use --start-cursor c9 to continue.\r\n");
  ProcessResult plain = run({"query", kSource, "--limit", "2"});
  EXPECT_EQ(plain.out, "p1\t\u2713\tBuy milk\np22\t\t\n");
  EXPECT_EQ(plain.err, "\nMore results available. Use --start-cursor c9 to continue.\n");
}

// The first stall is has_more without a cursor: it fails after one request and prints nothing. The
// log is cleared so the second case counts its own requests. There the cursor "same" is sent and
// returned again, so the query stops after two requests.
TEST_F(DatasourcesQueryTest, ServerThatNeverMovesOnEndsTheQuery) {
  serve_pages(R"({"results":[{"id":"p1"}],"has_more":true})");
  ProcessResult missing = run({"query", kSource, "--limit", "5"});
  EXPECT_EQ(missing.exit_code, 5);
  EXPECT_NE(missing.err.find("has_more without a next cursor"), std::string::npos) << missing.err;
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(server_.requests_to(query_path()).size(), 1u);

  server_.clear_log();
  serve_pages(R"({"results":[{"id":"p1"}],"has_more":true,"next_cursor":"same"})");
  ProcessResult repeated = run({"query", kSource, "--limit", "5"});
  EXPECT_EQ(repeated.exit_code, 5);
  EXPECT_NE(repeated.err.find("repeated query cursor"), std::string::npos) << repeated.err;
  EXPECT_EQ(server_.requests_to(query_path()).size(), 2u);
}

// The next page is asked for while a page is still being read: a page that
// turns out not to be JSON still ends the query with its own error, and
// nothing is printed.
TEST_F(DatasourcesQueryTest, BrokenPageEndsTheQueryWithItsError) {
  // Neither body is JSON, one because of an unquoted value and one because of a trailing comma.
  // The handler holds a reference to `broken`, which lives through this iteration where every run
  // happens.
  for (const std::string broken : {R"({"results":[{"id":p2}],"has_more":true,"next_cursor":"c2"})",
                                   R"({"results":[{"id":"p2"}],"has_more":true,"next_cursor":"c2",})"}) {
    SCOPED_TRACE(broken);
    server_.clear_log();
    // The first request gets p1 and cursor c1, and the request carrying c1 gets the broken page.
    // Any request sent ahead after that gets a 404, which must not replace the parse error: the
    // exit code is 1, not the 5 of API errors.
    server_.route("POST", query_path(), [&broken](const LoggedRequest& request) {
      if (request.body.find("start_cursor") == std::string::npos) {
        return FakeResponse::json(200, R"({"results":[{"id":"p1"}],"has_more":true,"next_cursor":"c1"})");
      }
      if (request.body.find("\"c1\"") != std::string::npos) return FakeResponse::json(200, broken);
      return FakeResponse::json(404, R"({"code":"object_not_found","message":"gone"})");
    });
    // p1 has already arrived, yet neither mode prints it once a later page fails to parse.
    for (const char* mode : {"--json", "--plain"}) {
      ProcessResult result = run({"query", kSource, "--limit", "10", mode});
      EXPECT_EQ(result.exit_code, 1) << result.err;
      EXPECT_NE(result.err.find("Failed to parse the data source query response"), std::string::npos) << result.err;
      EXPECT_EQ(result.out, "");
    }
  }
}

}  // namespace
}  // namespace brv::testing::datasources_query_test
