// `files list`, `files get` and the agent tools commands run through a test
// context (captured streams, chosen terminal facts) against a fake platform.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "commands/files/file_upload_print.h"
#include "commands/files/files_args.h"
#include "commands/tools/tools_args.h"
#include "commands/tools/tools_describe.h"
#include "support/fake_brivel.h"
#include "support/test_context.h"

namespace brv::commands {
namespace {

using testing::FakeBrivel;
using testing::FakeResponse;
using testing::TestContext;

// This is the exact standard-error text for a list answer whose has_more is the boolean true; it
// is written in piped and JSON modes alike.
constexpr const char* kPaginationWarning =
    "warning: Pagination is not implemented yet for `brv files list`; use `brv api v1/file_uploads` for "
    "cursor-based pagination queries.\n";

// A complete upload record for the get test, with a numeric length, a null expiry, part counts and
// an empty complete_url, so each of those renderings is checked.
constexpr const char* kUploadRecord =
    R"({"id":"fu_1","filename":"a.txt","status":"uploaded","content_type":"text/plain","content_length":1048576,)"
    R"("created_time":"2026-01-02T03:04:05.000Z","last_edited_time":"2026-01-02T03:05:00.000Z","expiry_time":null,)"
    R"("number_of_parts":{"sent":2,"total":5},"upload_url":"https://up.example/u","complete_url":""})";

// Owns the fake platform. Each test routes its answers first, then runs commands through fresh
// TestContexts pointed at that server.
class FilesCommandsTest : public ::testing::Test {
protected:
  // Must run on every context before files::run. The files commands take their token and address
  // from the environment, here BRIVEL_API_BASE_URL, while the tools fixture sets BRIVEL_BASE_URL.
  void prepare(TestContext& t) {
    t.env().set("BRIVEL_API_TOKEN", "tok_files");
    t.env().set("BRIVEL_API_BASE_URL", server_.base_url());
  }
  // Answers the list endpoint with a 200 JSON body; tests call it again to change what later runs
  // receive.
  void list_answers(std::string body) { server_.route("GET", "/v1/file_uploads", FakeResponse::json(200, std::move(body))); }

  FakeBrivel server_;
};

// Built by hand rather than by the parser, so the version is filled in here. With both flags
// false, the output mode follows the context's terminal facts.
files::ListArgs list_args(bool json = false, bool plain = false) {
  files::ListArgs args;
  args.output.json = json;
  args.output.plain = plain;
  args.brivel_version = "2026-03-11";  // the parser fills it from BRIVEL_API_VERSION
  return args;
}

TEST_F(FilesCommandsTest, ListHasMoreWarnsAfterRowsButBeforeTheJsonArray) {
  list_answers(R"({"results":[{"id":"fu_1","filename":"a\tb","created_time":"t"}],"has_more":true})");
  TestContext t;
  prepare(t);
  ASSERT_TRUE(files::run(t.ctx(), list_args()));
  // Piped: the six fields, the server's tab flattened so the row stays six fields.
  EXPECT_EQ(t.out(), "fu_1\ta b\t\t\t\tt\n");
  EXPECT_EQ(t.err(), kPaginationWarning);
  // No query string is sent, so no cursor or page size goes with the request.
  EXPECT_EQ(server_.requests_to("/v1/file_uploads").at(0).target, "/v1/file_uploads");
  EXPECT_EQ(server_.requests_to("/v1/file_uploads").at(0).header("brivel-version"), "2026-03-11");

  TestContext j;
  prepare(j);
  ASSERT_TRUE(files::run(j.ctx(), list_args(true)));
  // JSON mode prints the results array with sorted keys and a two-space indent, and leaves the tab
  // escaped.
  EXPECT_EQ(j.out(), "[\n  {\n    \"created_time\": \"t\",\n    \"filename\": \"a\\tb\",\n    \"id\": \"fu_1\"\n  }\n]\n");
  EXPECT_EQ(j.err(), kPaginationWarning);
}

TEST_F(FilesCommandsTest, OnlyTheBooleanTrueCountsAsMore) {
  // A string, a number, false and null all leave standard error empty; only the JSON literal true
  // triggers the warning.
  for (const char* more : {R"("true")", "1", "false", "null"}) {
    list_answers(std::string(R"({"results":[{"id":"x"}],"has_more":)") + more + "}");
    TestContext t;
    prepare(t);
    ASSERT_TRUE(files::run(t.ctx(), list_args()));
    EXPECT_EQ(t.err(), "") << more;
  }
}

TEST_F(FilesCommandsTest, AnEmptyListSaysSoOnStandardErrorOnlyInTableMode) {
  list_answers(R"({"results":[],"has_more":false})");
  // A terminal stdout selects the table, whose empty case is a sentence on standard error. Plain
  // mode says nothing, and JSON prints an empty array.
  TestContext table({.stdout_tty = true});
  prepare(table);
  ASSERT_TRUE(files::run(table.ctx(), list_args()));
  EXPECT_EQ(table.out(), "");
  EXPECT_EQ(table.err(), "No file uploads found for this integration.\n");

  TestContext plain({.stdout_tty = true});
  prepare(plain);
  ASSERT_TRUE(files::run(plain.ctx(), list_args(false, true)));
  EXPECT_EQ(plain.out(), "");
  EXPECT_EQ(plain.err(), "");

  TestContext json;
  prepare(json);
  ASSERT_TRUE(files::run(json.ctx(), list_args(true)));
  EXPECT_EQ(json.out(), "[]\n");
}

TEST_F(FilesCommandsTest, ResultsThatAreNotAnArrayFailWith5AndPrintNothing) {
  // A results object, a missing results member and a body that is itself an array all fail.
  // has_more is true in the first two, yet nothing reaches either stream, so the results check
  // runs before any output or warning.
  for (const char* body : {R"({"results":{"id":"x"},"has_more":true})", R"({"has_more":true})", "[]"}) {
    list_answers(body);
    for (bool json : {false, true}) {
      TestContext t({.stdout_tty = true});
      prepare(t);
      Status status = files::run(t.ctx(), list_args(json));
      ASSERT_FALSE(status) << body;
      EXPECT_TRUE(status.error().is(CliError::Kind::Api));
      EXPECT_EQ(status.error().message(), "File uploads list response did not include `results`.");
      EXPECT_EQ(t.out(), "");
      EXPECT_EQ(t.err(), "");
    }
  }
}

// With a terminal stdout, labels pad to 15 columns, one more than the longest label. The null
// expiry prints empty, parts print as sent/total, the empty complete_url gets no line, and the
// upload URL is wrapped in an OSC 8 hyperlink sequence.
TEST_F(FilesCommandsTest, GetPrintsLabelledLinesWithPartsAndTheUploadLink) {
  server_.route("GET", "/v1/file_uploads/fu_1", FakeResponse::json(200, kUploadRecord));
  TestContext t({.stdout_tty = true});
  prepare(t);
  // These two settings keep the expected text down to the plain labels plus the link escape.
  t.env().set("FORCE_HYPERLINK", "1");
  t.env().set("NO_COLOR", "1");
  files::GetArgs args;
  args.upload_id = "fu_1";
  args.brivel_version = "2026-03-11";
  ASSERT_TRUE(files::run(t.ctx(), args)) << t.err();
  EXPECT_EQ(t.out(),
            "ID             fu_1\n"
            "Filename       a.txt\n"
            "Status         uploaded\n"
            "Content type   text/plain\n"
            "Content length 1048576\n"
            "Created time   2026-01-02T03:04:05.000Z\n"
            "Last edited    2026-01-02T03:05:00.000Z\n"
            "Expiry time    \n"
            "Parts          2/5\n"
            "Upload URL     \x1b]8;;https://up.example/u\x1b\\https://up.example/u\x1b]8;;\x1b\\\n");

  TestContext plain;
  prepare(plain);
  ASSERT_TRUE(files::run(plain.ctx(), args));
  // Without a terminal or flags, the record becomes one tab-separated row of seven fields, the
  // last one empty.
  EXPECT_EQ(plain.out(), "fu_1\ta.txt\tuploaded\ttext/plain\t1048576\t2026-01-02T03:04:05.000Z\t\n");

  TestContext json;
  prepare(json);
  args.output.json = true;
  ASSERT_TRUE(files::run(json.ctx(), args));
  const std::string out = json.out();
  // The JSON output sorts keys alphabetically instead of keeping the server's order, yet it parses
  // back equal to the record.
  EXPECT_LT(out.find("\"complete_url\""), out.find("\"content_length\": 1048576"));
  EXPECT_LT(out.find("\"number_of_parts\""), out.find("\"status\""));
  EXPECT_EQ(nlohmann::json::parse(out), nlohmann::json::parse(kUploadRecord));
}

// The ID is percent-encoded as a single segment, so its slash reaches the server as %2F, and
// exactly one request is made.
TEST_F(FilesCommandsTest, TheUploadIdIsOnePathSegment) {
  server_.route("GET", "/v1/file_uploads/a/b", FakeResponse::json(200, R"({"id":"a/b"})"));
  TestContext t;
  prepare(t);
  files::GetArgs args;
  args.upload_id = "a/b";
  args.brivel_version = "2026-03-11";
  ASSERT_TRUE(files::run(t.ctx(), args)) << t.err();
  ASSERT_EQ(server_.requests().size(), 1u);
  EXPECT_EQ(server_.requests().at(0).target, "/v1/file_uploads/a%2Fb");
}

TEST(FileUploadText, MembersReadAsTheirJsonText) {
  const nlohmann::json record = nlohmann::json::parse(
      R"({"s":"x","n":12,"f":1.5,"t":true,"z":null,"a":[1,"b"],"o":{"k":1}})");
  // Strings print unquoted, and numbers and booleans print as their JSON text. Null and missing
  // members print as empty, and arrays and objects print as compact JSON without spaces.
  const std::pair<const char*, const char*> cases[] = {
      {"s", "x"}, {"n", "12"}, {"f", "1.5"}, {"t", "true"}, {"z", ""}, {"missing", ""}, {"a", R"([1,"b"])"},
      {"o", R"({"k":1})"}};
  for (const auto& [member, text] : cases) EXPECT_EQ(files::json_field_text(record, member), text) << member;
}

TEST(FileUploadText, PartsNeedBothCountsAsNumbersOrStrings) {
  // The Parts line needs both counts present, each a number or a string; a missing, null or
  // boolean count drops the line.
  const std::pair<const char*, bool> cases[] = {
      {R"({"sent":3,"total":5})", true},     {R"({"sent":"3","total":5})", true},
      {R"({"total":5})", false},             {R"({"sent":null,"total":5})", false},
      {R"({"sent":true,"total":5})", false},
  };
  for (const auto& [parts, shown] : cases) {
    TestContext t({.stdout_tty = true});
    nlohmann::json record = {{"id", "x"}, {"number_of_parts", nlohmann::json::parse(parts)}};
    ASSERT_TRUE(files::print_file_upload(t.ctx(), record, false, false));
    EXPECT_EQ(t.out().find("Parts ") != std::string::npos, shown) << parts;
  }
}

// ---- tools -------------------------------------------------------------------

class ToolsCommandsTest : public ::testing::Test {
protected:
  // The tools commands read BRIVEL_BASE_URL, not the API address that the files fixture sets.
  void prepare(TestContext& t) {
    t.env().set("BRIVEL_API_TOKEN", "tok_tools");
    t.env().set("BRIVEL_BASE_URL", server_.base_url());
  }
  FakeBrivel server_;
};

TEST_F(ToolsCommandsTest, ListWidensTheNameColumnAndShowsTheAccessWord) {
  server_.route("POST", "/api/v3/workersListFunctions",
                FakeResponse::json(200, R"({"functions":[{"functionName":"echo","description":"Echoes","mutating":false},
                  {"functionName":"createPages1","description":"Makes pages","mutating":true}]})"));
  TestContext t({.stdout_tty = true});
  prepare(t);
  ASSERT_TRUE(tools::run(t.ctx(), tools::ListArgs{})) << t.err();
  // The name column is the longer of the header and the longest name, plus two spaces.
  // createPages1 has 12 characters, giving 14; with only ab, the header's 8 gives 10. Access is
  // read for non-mutating tools and write for mutating ones.
  EXPECT_EQ(t.out(),
            "FUNCTION      ACCESS  DESCRIPTION\n"
            "echo          read    Echoes\n"
            "createPages1  write   Makes pages\n");
  // Listing posts an empty JSON object as its body.
  EXPECT_EQ(server_.requests_to("/api/v3/workersListFunctions").at(0).body, "{}");

  server_.route("POST", "/api/v3/workersListFunctions",
                FakeResponse::json(200, R"({"functions":[{"functionName":"ab","description":"d","mutating":false}]})"));
  TestContext short_names({.stdout_tty = true});
  prepare(short_names);
  ASSERT_TRUE(tools::run(short_names.ctx(), tools::ListArgs{}));
  EXPECT_EQ(short_names.out(), "FUNCTION  ACCESS  DESCRIPTION\nab        read    d\n");

  // Without a terminal, the list is headerless tab-separated rows, here built from the second
  // route's answer.
  TestContext plain;
  prepare(plain);
  ASSERT_TRUE(tools::run(plain.ctx(), tools::ListArgs{}));
  EXPECT_EQ(plain.out(), "ab\tread\td\n");
}

TEST_F(ToolsCommandsTest, AnEmptyListIsASentenceInTableModeAndAnEmptyArrayInJson) {
  server_.route("POST", "/api/v3/workersListFunctions", FakeResponse::json(200, R"({"functions":[]})"));
  TestContext table({.stdout_tty = true});
  prepare(table);
  ASSERT_TRUE(tools::run(table.ctx(), tools::ListArgs{}));
  EXPECT_EQ(table.out(), "");
  // Only table mode reports an empty list in words; JSON writes [] and leaves standard error
  // empty.
  EXPECT_EQ(table.err(), "No tools found in this workspace.\n");

  TestContext json;
  prepare(json);
  tools::ListArgs args;
  args.output.json = true;
  ASSERT_TRUE(tools::run(json.ctx(), args));
  EXPECT_EQ(json.out(), "[]\n");
  EXPECT_EQ(json.err(), "");
}

TEST_F(ToolsCommandsTest, CallSendsTheInputWithSortedKeysAndPrintsTheResultAsJson) {
  server_.route("POST", "/api/v3/workersCallFunction", FakeResponse::json(200, R"({"result":"hi"})"));
  TestContext t({.stdout_tty = true});
  prepare(t);
  tools::CallArgs args;
  args.name = "echo";
  // The duplicated key b keeps its last value, 3, and keys are sent sorted inside functionArgs.
  // The result prints as JSON even to a terminal, so the string keeps its quotes.
  args.data = R"({"b":1,"a":2,"b":3})";
  ASSERT_TRUE(tools::run(t.ctx(), args)) << t.err();
  EXPECT_EQ(server_.requests_to("/api/v3/workersCallFunction").at(0).body,
            R"({"functionName":"echo","functionArgs":{"a":2,"b":3}})");
  EXPECT_EQ(t.out(), "\"hi\"\n");
}

TEST_F(ToolsCommandsTest, BlankStandardInputIsAnEmptyObject) {
  server_.route("POST", "/api/v3/workersCallFunction", FakeResponse::json(200, R"({"result":{"z":1,"a":null}})"));
  TestContext t;
  prepare(t);
  // With no --data, whitespace-only standard input becomes an empty object. The result object
  // prints with sorted keys and keeps its null.
  t.set_stdin(" \n\t\n");
  tools::CallArgs args;
  args.name = "echo";
  ASSERT_TRUE(tools::run(t.ctx(), args)) << t.err();
  EXPECT_EQ(server_.requests_to("/api/v3/workersCallFunction").at(0).body,
            R"({"functionName":"echo","functionArgs":{}})");
  EXPECT_EQ(t.out(), "{\n  \"a\": null,\n  \"z\": 1\n}\n");
}

TEST_F(ToolsCommandsTest, InputThatIsNotAnObjectIsRefusedBeforeAnyRequest) {
  struct Case {
    const char* data;
    CliError::Kind kind;
    const char* message;
  };
  // Valid JSON that is not an object fails as Api. Unparsable text, empty text and an @-prefixed
  // value fail as Json with one message, and no case sends a request.
  const Case cases[] = {{"[1]", CliError::Kind::Api, "Tool input must be a JSON object."},
                        {"null", CliError::Kind::Api, "Tool input must be a JSON object."},
                        {"x", CliError::Kind::Json, "Invalid JSON in --data"},
                        {"", CliError::Kind::Json, "Invalid JSON in --data"},
                        {"@input.json", CliError::Kind::Json, "Invalid JSON in --data"}};
  for (const Case& c : cases) {
    TestContext t;
    prepare(t);
    tools::CallArgs args;
    args.name = "echo";
    args.data = c.data;
    Status status = tools::run(t.ctx(), args);
    ASSERT_FALSE(status) << c.data;
    EXPECT_TRUE(status.error().is(c.kind)) << c.data;
    EXPECT_EQ(status.error().message(), c.message);
  }
  EXPECT_TRUE(server_.requests().empty());
}

// The input x would fail as Json, yet the error is Auth, so the token is checked before the input
// is parsed.
TEST_F(ToolsCommandsTest, WithoutATokenTheTokenIsReportedNotTheInput) {
  TestContext t;
  t.env().set("BRIVEL_BASE_URL", server_.base_url());
  tools::CallArgs args;
  args.name = "echo";
  args.data = "x";
  Status status = tools::run(t.ctx(), args);
  ASSERT_FALSE(status);
  EXPECT_TRUE(status.error().is(CliError::Kind::Auth)) << status.error().message();
}

TEST(ToolDetails, SectionsAppearOnlyWithText) {
  records::DescribedFunction tool;
  tool.function_name = "echo";
  tool.signature_documentation = "ignored without a signature";
  // Labels pad to 12 columns, and the DESCRIPTION heading always appears, even when empty.
  // Signature documentation prints only beneath a signature, and the SIGNATURE and DOCUMENTATION
  // sections need text.
  EXPECT_EQ(tools::format_tool_details(tool), "FUNCTION    echo\nACCESS      read\n\nDESCRIPTION\n\n");

  tool.mutating = true;
  tool.description = "Echoes.";
  tool.signature = "echo(text: string)";
  tool.signature_documentation = "text: what to echo";
  tool.documentation = "Long docs.";
  EXPECT_EQ(tools::format_tool_details(tool),
            "FUNCTION    echo\nACCESS      write\n\nDESCRIPTION\nEchoes.\n\nSIGNATURE\necho(text: string)\n\n"
            "text: what to echo\n\nDOCUMENTATION\nLong docs.\n");
}

TEST_F(ToolsCommandsTest, DescribeAsJsonWritesAMissingSignatureDocumentationAsNull) {
  server_.route("POST", "/api/v3/workersDescribeFunction",
                FakeResponse::json(200, R"({"function":{"functionName":"echo","description":"E","documentation":"",
                  "mutating":false,"signature":""}})"));
  TestContext t;
  prepare(t);
  tools::CallArgs args;
  args.name = "echo";
  args.help = true;
  args.json = true;
  // Setting help together with json turns the call into a describe request that carries only the
  // function name.
  ASSERT_TRUE(tools::run(t.ctx(), args)) << t.err();
  // Keys are sorted, and the absent signatureDocumentation is written as null rather than left
  // out.
  EXPECT_EQ(t.out(),
            "{\n  \"description\": \"E\",\n  \"documentation\": \"\",\n  \"functionName\": \"echo\",\n"
            "  \"mutating\": false,\n  \"signature\": \"\",\n  \"signatureDocumentation\": null\n}\n");
  EXPECT_EQ(server_.requests_to("/api/v3/workersDescribeFunction").at(0).body, R"({"functionName":"echo"})");

  TestContext text;
  prepare(text);
  args.json = false;
  ASSERT_TRUE(tools::run(text.ctx(), args));
  // In text mode, the empty signature and documentation add no sections.
  EXPECT_EQ(text.out(), "FUNCTION    echo\nACCESS      read\n\nDESCRIPTION\nE\n");
}

}  // namespace
}  // namespace brv::commands
