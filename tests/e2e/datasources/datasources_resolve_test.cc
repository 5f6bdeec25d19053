// `brv datasources resolve` through the built program against the fake
// public API.
#include <gtest/gtest.h>

#include <string>

#include "e2e/datasources/datasources_e2e.h"

namespace brv::testing {
namespace {

// The database ID whose GET route serve() sets up; each command in this file is given this ID.
constexpr const char* kDatabase = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr const char* kSourceA = "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee";
constexpr const char* kSourceB = "bbbbbbbb-cccc-4ddd-8eee-ffffffffffff";

class DatasourcesResolveTest : public DatasourcesE2eTest {
protected:
  // Routes the database lookup with any body and status; calling it again replaces the earlier
  // answer.
  void serve(const std::string& body, int status = 200) {
    server_.route("GET", std::string("/v1/databases/") + kDatabase, FakeResponse::json(status, body));
  }
  void serve_one() { serve(std::string(R"({"data_sources":[{"name":"Tasks","id":")") + kSourceA + "\"}]}"); }
};

TEST_F(DatasourcesResolveTest, OneDataSourceOnATerminal) {
  serve_one();
  // The ID column is 36 wide, the length of a dashed ID, so the 14-character header gets 22 spaces
  // and then the two-space gap before NAME.
  const std::string pad(36 - 14, ' ');
  EXPECT_EQ(run_on_terminal({"resolve", kDatabase}),
            "DATA SOURCE ID" + pad + "  NAME\r\n" + kSourceA + "  Tasks\r\n\r\n" +
                "Query this data source with: brv datasources query " + kSourceA + "\r\n");
  // A single GET shows resolve needs only the database record to list its sources.
  auto sent = server_.requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "GET");
  EXPECT_EQ(sent[0].header("authorization"), "Bearer tok-1");
  EXPECT_EQ(sent[0].header("brivel-version"), "2026-03-11");
}

TEST_F(DatasourcesResolveTest, PlainAndJson) {
  // The first name holds a tab, escaped in the JSON source, to show how each output mode treats
  // it.
  serve(std::string(R"({"data_sources":[{"id":")") + kSourceA + R"(","name":"Ta\tsks"},{"id":")" + kSourceB +
        R"(","name":"Archive"}]})");
  ProcessResult plain = run({"resolve", kDatabase, "--plain"});
  EXPECT_EQ(plain.exit_code, 0) << plain.err;
  // In plain output the tab inside the name becomes a space, so each line keeps exactly one tab,
  // between ID and name.
  EXPECT_EQ(plain.out, std::string(kSourceA) + "\tTa sks\n" + kSourceB + "\tArchive\n");
  EXPECT_EQ(plain.err, "");

  ProcessResult json = run({"resolve", kDatabase, "--json"});
  EXPECT_EQ(json.exit_code, 0) << json.err;
  // JSON keeps the tab as \t, indents by two spaces and puts database_id after data_sources.
  EXPECT_EQ(json.out, std::string("{\n  \"data_sources\": [\n    {\n      \"id\": \"") + kSourceA +
                          "\",\n      \"name\": \"Ta\\tsks\"\n    },\n    {\n      \"id\": \"" + kSourceB +
                          "\",\n      \"name\": \"Archive\"\n    }\n  ],\n  \"database_id\": \"" + kDatabase +
                          "\"\n}\n");
}

TEST_F(DatasourcesResolveTest, NoDataSources) {
  serve(R"({"data_sources":[]})");
  // On a terminal an empty list gets a sentence; piped without flags it prints nothing and still
  // exits 0.
  EXPECT_EQ(run_on_terminal({"resolve", kDatabase}),
            std::string("Database ") + kDatabase + " has no data sources.\r\n");
  ProcessResult plain = run({"resolve", kDatabase});
  EXPECT_EQ(plain.exit_code, 0);
  EXPECT_EQ(plain.out, "");
  EXPECT_EQ(plain.err, "");
  ProcessResult json = run({"resolve", kDatabase, "--json"});
  // JSON still prints the empty array and the database ID.
  EXPECT_EQ(json.out, std::string("{\n  \"data_sources\": [],\n  \"database_id\": \"") + kDatabase + "\"\n}\n");
}

TEST_F(DatasourcesResolveTest, UnknownDatabaseIsExplained) {
  // A 404 for the database is turned into exit 5 and a hint that the ID may already be a data
  // source ID.
  serve(R"({"code":"object_not_found","message":"Could not find database."})", 404);
  ProcessResult result = run({"resolve", kDatabase});
  EXPECT_EQ(result.exit_code, 5);
  const std::string id = kDatabase;
  EXPECT_NE(result.err.find("Could not find a database with ID `" + id +
                            "`. `brv datasources resolve` takes a Brivel database ID. If `" + id +
                            "` is already a data source ID, query it directly with `brv datasources query " + id +
                            "`."),
            std::string::npos)
      << result.err;
  EXPECT_EQ(result.out, "");
}

TEST_F(DatasourcesResolveTest, OtherErrorsPassThrough) {
  // A 401 keeps its own exit code 4 and gets none of the not-found hint, which is given only on a
  // 404.
  serve(R"({"code":"unauthorized","message":"API token is invalid."})", 401);
  ProcessResult result = run({"resolve", kDatabase});
  EXPECT_EQ(result.exit_code, 4);
  EXPECT_EQ(result.err.find("Could not find a database"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace brv::testing
