// `brv workers customblocks sample` against the fake public API, with the
// machine's real npx running a stand-in converter installed in the working
// directory.

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "support/dev_shell_stub.h"
#include "e2e/workers/workers_e2e.h"

namespace brv::testing {
namespace {

namespace fs = std::filesystem;

// The database ID that the tests pass on the command line. The fake server answers 404 when it is
// asked for as a data source, so reaching kSampledSource needs the fallback through the databases
// endpoint.
constexpr const char* kSampledDatabase = "1f2e3d4c-5b6a-4798-8796-a5b4c3d2e1f0";
// The single data source inside kSampledDatabase. Passing it directly skips the database lookup,
// which the schema-only test confirms by finding no /v1/databases request.
constexpr const char* kSampledSource = "9a8b7c6d-5e4f-4a3b-9c2d-1e0f9a8b7c6d";

// A converter that keeps the sample it was given in `sample_copy`, turns
// "properties" into "schema" and each result into a row {id, name}.
std::string converter_script(const fs::path& sample_copy) {
  // The copy path goes through nlohmann::json dump, so it lands in the script as a quoted, escaped
  // JavaScript string literal that still holds if the sandbox path has quotes or backslashes.
  // Standard input (fd 0) is read whole before the copy is written, so the copy holds exactly what
  // the command piped in.
  return "const fs = require('fs');\n"
         "const input = fs.readFileSync(0, 'utf8');\n"
         "fs.writeFileSync(" + nlohmann::json(sample_copy.string()).dump() + ", input);\n"
         "const sample = JSON.parse(input);\n"
         "const out = {};\n"
         "if (sample.properties) out.schema = sample.properties;\n"
         "if (sample.results) out.rows = sample.results.map(p => ({id: p.id, name: p.name}));\n"
         "process.stdout.write(JSON.stringify(out));\n";
}

// Every run() from this fixture goes to the fake server with the offline npx environment, and the
// converter is already installed in the working directory when a test body starts.
class CustomBlocksSampleE2eTest : public WorkersE2eTest {
protected:
  CustomBlocksSampleE2eTest() {
    // Appended to options_.env, so every run in these tests carries the base URL and the version
    // that the first test finds in the brivel-version header.
    options_.env.push_back({"BRIVEL_API_BASE_URL", server_.base_url()});
    options_.env.push_back({"BRIVEL_API_VERSION", "2026-03-11"});
    for (const auto& [name, value] : offline_npx_environment()) options_.env.push_back({name, value});
    // Installed once for all tests. The failing-converter test installs over it in the same
    // directory.
    install_dev_shell_stub(sandbox_.work(), converter_script(sample_copy()));
  }

  // Kept under the sandbox root rather than the working directory, so it sits apart from any file
  // the command writes.
  fs::path sample_copy() const { return sandbox_.root() / "sample.json"; }
  // The default target for the data source named "Tasks", as the first test's success line shows.
  fs::path tasks_file() const { return sandbox_.work() / "data" / "tasks.json"; }

  // The database kSampledDatabase with its one data source kSampledSource, "Tasks".
  void route_tasks() {
    // The 404 for the database ID read as a data source is what sends the command on to
    // /v1/databases.
    server_.route("GET", std::string("/v1/data_sources/") + kSampledDatabase,
                  FakeResponse::json(404, R"({"code":"object_not_found","message":"no such data source"})"));
    // The database lists exactly one data source, so there is no choice to make and kSampledSource
    // is sampled.
    server_.route("GET", std::string("/v1/databases/") + kSampledDatabase,
                  FakeResponse::json(200, std::string(R"({"data_sources":[{"id":")") + kSampledSource + R"(","name":"Tasks"}]})"));
    // These properties become the converter's "schema". Due and Name are the two keys checked in
    // kTasksFile and in the schema-only output.
    server_.route("GET", std::string("/v1/data_sources/") + kSampledSource,
                  FakeResponse::json(200, std::string(R"({"id":")") + kSampledSource +
                                              R"(","title":[{"plain_text":"Tasks"}],)"
                                              R"("properties":{"Due":{"id":"d1","type":"date"},"Name":{"id":"title","type":"title"}}})"));
    // has_more is true, yet the first test expects exactly one query, so only the first page is
    // fetched.
    server_.route("POST", query_path(),
                  FakeResponse::json(200, R"({"results":[{"id":"p1","name":"a"},{"id":"p2","name":"b"}],"has_more":true})"));
  }

  static std::string query_path() { return std::string("/v1/data_sources/") + kSampledSource + "/query"; }
};

// The exact bytes expected in the target file. rows comes before schema although the converter
// emits schema first, and there is two-space indentation and a trailing newline, so the comparison
// also pins the written formatting.
constexpr const char* kTasksFile =
    "{\n"
    "  \"rows\": [\n"
    "    {\n      \"id\": \"p1\",\n      \"name\": \"a\"\n    },\n"
    "    {\n      \"id\": \"p2\",\n      \"name\": \"b\"\n    }\n"
    "  ],\n"
    "  \"schema\": {\n"
    "    \"Due\": {\n      \"id\": \"d1\",\n      \"type\": \"date\"\n    },\n"
    "    \"Name\": {\n      \"id\": \"title\",\n      \"type\": \"title\"\n    }\n"
    "  }\n"
    "}\n";

TEST_F(CustomBlocksSampleE2eTest, ADatabaseIsSampledIntoItsDefaultFileAndResamplingChangesNothing) {
  route_tasks();
  // "--limit 5" must become page_size 5 and "Due desc" a descending sort on Due, as the body check
  // below shows.
  auto out = run({"workers", "customblocks", "sample", kSampledDatabase, "--sort", "Due desc", "--limit", "5"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.err, std::string("Sampling data source Tasks (") + kSampledSource + ").\n✔ Wrote data/tasks.json (2 row(s)).\n");
  EXPECT_EQ(out.out, "");

  // One query, its body exactly the limit and the sort.
  const auto queries = server_.requests_to(query_path());
  ASSERT_EQ(queries.size(), 1u);
  // Compared as a raw string, so key order (page_size before sorts) and the absence of whitespace
  // are part of the check.
  EXPECT_EQ(queries[0].body, R"({"page_size":5,"sorts":[{"direction":"descending","property":"Due"}]})");
  EXPECT_EQ(queries[0].header("authorization"), "Bearer tok-1");
  EXPECT_EQ(queries[0].header("brivel-version"), "2026-03-11");
  EXPECT_EQ(read_file(tasks_file()), kTasksFile);
  // The converter got the name, the schema and the pages.
  const auto sample = nlohmann::json::parse(read_file(sample_copy()));
  // The sample given to the converter carries the data source's name next to its properties and
  // the query results.
  EXPECT_EQ(sample["name"], "Tasks");
  EXPECT_EQ(sample["properties"]["Due"]["id"], "d1");
  EXPECT_EQ(sample["results"].size(), 2u);

  // Same arguments against the existing file. Rows are matched by id, so p1 and p2 are both
  // skipped and 0 rows are appended.
  auto again = run({"workers", "customblocks", "sample", kSampledDatabase, "--sort", "Due desc", "--limit", "5"});
  ASSERT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(again.err, std::string("Sampling data source Tasks (") + kSampledSource + ").\n" +
                           "warning: Skipped 2 row(s) already present in data/tasks.json (same id).\n"
                           "✔ Appended 0 row(s) to data/tasks.json.\n");
  // The file stays byte-identical after appending nothing.
  EXPECT_EQ(read_file(tasks_file()), kTasksFile);
}

TEST_F(CustomBlocksSampleE2eTest, TheDataSourceItselfNeedsNoNoticeAndSchemaOnlySendsNoQuery) {
  route_tasks();
  // --schema-only with an explicit --out writes only the schema, and the success line reports 0
  // rows.
  auto out = run({"workers", "customblocks", "sample", kSampledSource, "--schema-only", "--out", "out/schema.json"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.err, "✔ Wrote out/schema.json (0 row(s)).\n");
  EXPECT_TRUE(server_.requests_to(query_path()).empty());
  // The ID is already a data source, so the databases endpoint is never consulted.
  EXPECT_TRUE(server_.requests_to(std::string("/v1/databases/") + kSampledSource).empty());
  const auto sample = nlohmann::json::parse(read_file(sample_copy()));
  // With no "results" in the sample, the converter emits no "rows" key.
  EXPECT_FALSE(sample.contains("results"));
  EXPECT_EQ(nlohmann::json::parse(read_file(sandbox_.work() / "out" / "schema.json")).at("schema").size(), 2u);
}

TEST_F(CustomBlocksSampleE2eTest, AnUnnamedDataSourceIsAnnouncedAsSuchAndGetsTheDefaultFile) {
  route_tasks();
  // Routed again after route_tasks. The expected "(unnamed)" line shows that this later answer is
  // the one served.
  server_.route("GET", std::string("/v1/data_sources/") + kSampledSource,
                FakeResponse::json(200, R"({"title":[],"name":"","properties":{}})"));
  // The --filter JSON is embedded verbatim in the query body. Without --limit, page_size is 10.
  auto out = run({"workers", "customblocks", "sample", kSampledDatabase, "--filter", R"({"property":"Done"})"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.err, std::string("Sampling data source (unnamed) (") + kSampledSource +
                         ").\n✔ Wrote data/data_source.json (2 row(s)).\n");
  EXPECT_TRUE(fs::exists(sandbox_.work() / "data" / "data_source.json"));
  EXPECT_EQ(server_.requests_to(query_path()).at(0).body, R"({"filter":{"property":"Done"},"page_size":10})");
}

TEST_F(CustomBlocksSampleE2eTest, Refusals) {
  route_tasks();
  // --row-only without a file: nothing to append to, and nothing written.
  auto row_only = run({"workers", "customblocks", "sample", kSampledSource, "--row-only"});
  // --row-only needs an existing target to append to, and tasks.json has not been written yet.
  EXPECT_EQ(row_only.exit_code, 1);
  EXPECT_EQ(row_only.err,
            "error: The target file does not exist, so there is no schema to append rows to.\n"
            "  hint: Run again without --row-only to write the schema and rows together.\n");
  EXPECT_FALSE(fs::exists(tasks_file()));

  // An ID that names nothing: the hint names it as typed.
  const std::string unknown = "0a0b0c0d-0e0f-4a1b-8c2d-3e4f5a6b7c8d";
  // Both lookups return 404, so the data source and the database paths are both exhausted before
  // the failure with exit code 5.
  server_.route("GET", "/v1/data_sources/" + unknown,
                FakeResponse::json(404, R"({"code":"object_not_found","message":"no such data source"})"));
  server_.route("GET", "/v1/databases/" + unknown,
                FakeResponse::json(404, R"({"code":"object_not_found","message":"no such database"})"));
  auto missing = run({"workers", "customblocks", "sample", unknown});
  EXPECT_EQ(missing.exit_code, 5);
  // Only the hint line and the "error: " prefix at offset 0 are pinned, so the wording of the
  // error line itself is not fixed.
  EXPECT_NE(missing.err.find("\n  hint: Could not find a data source or database with ID `" + unknown +
                             "`. Check that the ID or URL points to a data source or database shared with your "
                             "integration.\n"),
            std::string::npos)
      << missing.err;
  EXPECT_EQ(missing.err.rfind("error: ", 0), 0u) << missing.err;
}

TEST_F(CustomBlocksSampleE2eTest, AFailingConverterHandsOnItsExitCodeAndWritesNothing) {
  route_tasks();
  // This converter drains standard input and then exits 3 without writing anything to standard
  // output.
  install_dev_shell_stub(sandbox_.work(), "require('fs').readFileSync(0);\nprocess.exit(3);\n");
  auto out = run({"workers", "customblocks", "sample", kSampledSource});
  // The converter's exit code is passed on unchanged, and nothing is added to standard error.
  EXPECT_EQ(out.exit_code, 3);
  EXPECT_EQ(out.err, "");
  EXPECT_FALSE(fs::exists(tasks_file()));
}

TEST_F(CustomBlocksSampleE2eTest, StandardOutputAsTheTargetIsWrittenInPlace) {
  route_tasks();
  // With /dev/stdout as the target, the written document is the same bytes as kTasksFile,
  // delivered on the command's standard output.
  auto out = run({"workers", "customblocks", "sample", kSampledSource, "--out", "/dev/stdout"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.out, kTasksFile);
  EXPECT_EQ(out.err, "✔ Wrote /dev/stdout (2 row(s)).\n");
}

}  // namespace
}  // namespace brv::testing
