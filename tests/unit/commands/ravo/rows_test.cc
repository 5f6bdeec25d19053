/*
 * Drives the rows command against the fake Ravo server from the shared run fixture. answer
 * supplies the response bodies, bodies returns the request bodies sent, and TestContext captures
 * stdout and stderr. The tests cover cursor paging up to a requested limit and the checks that
 * reject an inconsistent page with exit code 5 and no output. They also cover fetching one row by
 * id, showing a server rejection with its diagnostics, local input checks that send no request,
 * and which output modes write notes to stderr.
 */
#include "commands/ravo/rows_args.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "commands/ravo/row_query_input.h"
#include "unit/commands/ravo/ravo_run_fixture.h"

namespace brv::commands::ravo {
namespace {

using brv::testing::TestContext;

// One text column used by every generated page, so metadata stays equal across pages unless a case
// replaces a page.
const char* kColumns = R"("columns":[{"id":"c1","name":"n","title":"Name","physicalName":"p","type":"text"}])";

// Row ids run from r<first>: rows_page(2, 5, ...) gives r5 and r6. continuation is spliced in raw
// after hasMore, so it must start with a comma or be empty.
std::string rows_page(int count, int first, bool more, const std::string& continuation) {
  std::string rows;
  for (int i = 0; i < count; ++i) {
    if (i > 0) rows += ',';
    rows += R"({"id":"r)" + std::to_string(first + i) + R"(","cells":{"c1":"v"}})";
  }
  return std::string("{") + kColumns + R"(,"rows":[)" + rows + R"(],"hasMore":)" + (more ? "true" : "false") +
         continuation + R"(,"limit":100})";
}

class RavoRowsTest : public testing::RavoRunTest {};

// A query of table t1 with every other option left at its default.
QueryArgs table_query() {
  QueryArgs args;
  args.table_id = "t1";
  return args;
}

TEST_F(RavoRowsTest, QueryFollowsCursorsUntilTheLimit) {
  // 100 + 100 + 50 rows, exactly the limit of 250 set below.
  answer({rows_page(100, 0, true, R"(,"nextCursor":"k1")"), rows_page(100, 100, true, R"(,"nextCursor":"k2")"),
          rows_page(50, 200, true, R"(,"nextCursor":"k3")")});
  QueryArgs args = table_query();
  args.limit = 250;
  args.output.plain = true;
  TestContext t;
  ASSERT_TRUE(run(t, RowsCommand(args)).ok());
  const auto sent = bodies();
  ASSERT_EQ(sent.size(), 3u);
  // Each request asks for at most 100 rows, and only the first has no cursor. The third asks for
  // 50 because 200 of the 250 have already arrived, and it carries cursor k2 from the second page.
  EXPECT_EQ(sent[0], R"({"operation":{"type":"queryRows","tableId":"t1","request":{"limit":100}}})");
  EXPECT_EQ(sent[1], R"({"operation":{"type":"queryRows","tableId":"t1","request":{"limit":100,"cursor":"k1"}}})");
  EXPECT_EQ(sent[2], R"({"operation":{"type":"queryRows","tableId":"t1","request":{"limit":50,"cursor":"k2"}}})");
  const std::string out = t.out();
  // Plain output starts with one column line, then one row line per row: 1 + 250 = 251 newlines.
  EXPECT_EQ(out.rfind("column\tc1\tn\tName\tp\ttext\nrow\tr0\t{\"c1\":\"v\"}\n", 0), 0u);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 251);
  // The last page still had hasMore with cursor k3, so a way to continue is printed on stderr, not
  // mixed into the rows.
  EXPECT_EQ(t.err(), "More rows available. Use --cursor k3 to continue.\n");
}

TEST_F(RavoRowsTest, PagingFailuresPrintNothing) {
  struct Case {
    std::vector<std::string> pages;
    std::optional<std::uint64_t> limit;
    std::optional<std::uint64_t> offset;
    std::string query;
    std::string message;
  };
  const std::string sorted = R"({"sorts":[{"columnId":"c1"}]})";
  // In order, the cases are: a sorted offset query whose reply repeats the sent offset 5; hasMore
  // with an empty cursor; a sorted query answered with a cursor instead of an offset; six rows for
  // a limit of five; and a second page whose column title differs from the first.
  const Case cases[] = {
      {{rows_page(1, 0, true, R"(,"nextOffset":5)")}, 10, 5, sorted, "Ravo returned a repeated query offset."},
      {{rows_page(1, 0, true, R"(,"nextCursor":"")")}, 10, {}, "", "Ravo returned hasMore without a continuation cursor."},
      {{rows_page(1, 0, true, R"(,"nextCursor":"k")")}, 10, {}, sorted,
       "Ravo returned hasMore without a continuation offset."},
      {{rows_page(6, 0, false, "")}, 5, {}, "", "Ravo returned more rows than requested."},
      {{rows_page(1, 0, true, R"(,"nextCursor":"k")"),
        R"({"columns":[{"id":"c1","name":"n","title":"Other","physicalName":"p","type":"text"}],"rows":[],"hasMore":false,"limit":1})"},
       10, {}, "", "Ravo changed column metadata while paginating the query."},
  };
  for (const Case& c : cases) {
    answer(c.pages);
    QueryArgs args = table_query();
    args.limit = c.limit;
    args.offset = c.offset;
    if (!c.query.empty()) args.query = c.query;
    TestContext t;
    Status status = run(t, RowsCommand(args));
    ASSERT_FALSE(status.ok()) << c.message;
    EXPECT_EQ(status.error().message(), c.message);
    EXPECT_EQ(error::exit_code(status.error()), 5);
    // A rejected page leaves stdout empty even when earlier pages were fine.
    EXPECT_EQ(t.out(), "");
  }
}

TEST_F(RavoRowsTest, GetAsksForTwoRowsByIdAndChecksTheView) {
  answer({std::string("{") + kColumns + R"(,"rows":[],"hasMore":false,"limit":2})"});
  TestContext t;
  // The row is asked for by id with a limit of 2; an empty result is reported as not found.
  Status missing = run(t, RowsCommand(GetRowArgs{"t1", "r1", {}, {}}));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message(), "Ravo row was not found.");
  EXPECT_EQ(bodies().at(0),
            R"({"operation":{"type":"queryRows","tableId":"t1","request":{"query":{"rowIds":["r1"]},"limit":2}}})");

  // The view is looked up and its tableId "other" does not match t1, so the command fails.
  answer({R"({"view":{"id":"v1","tableId":"other"}})"});
  TestContext view;
  Status foreign = run(view, RowsCommand(GetRowArgs{"t1", "r1", std::string("v1"), {}}));
  ASSERT_FALSE(foreign.ok());
  EXPECT_EQ(server_.request_count(), 2u);
}

TEST_F(RavoRowsTest, ARejectionShowsItsDiagnostics) {
  answer({R"({"status":"error","code":"query_invalid","message":"Bad query","diagnostics":[{"code":"unknown_column","message":"no such column","path":[{"key":"sorts"},{"index":0},{"key":"columnId"}]}],"requestId":"req-1"})"});
  TestContext t;
  Status status = run(t, RowsCommand(table_query()));
  ASSERT_FALSE(status.ok());
  // The diagnostic path renders as sorts[0].columnId: key steps joined by dots, index steps in
  // brackets. The server's code and request ID follow on their own indented lines.
  EXPECT_EQ(status.error().message(),
            "Bad query\n  code: query_invalid\n  sorts[0].columnId: unknown_column: no such column\n  request ID: req-1");
  EXPECT_EQ(status.error().hint().value_or(""), "Use table and column IDs returned by `brv ravo tables get`.");
  EXPECT_EQ(error::exit_code(status.error()), 5);
}

TEST_F(RavoRowsTest, InputChecksComeBeforeAnyRequest) {
  TestContext t;
  const auto bom = t.home() / "bom.json";
  // The file starts with a UTF-8 byte-order mark, which the JSON parse refuses, giving exit code
  // 1.
  std::ofstream(bom) << "\xEF\xBB\xBF{}";
  QueryArgs with_bom = table_query();
  with_bom.query_file = bom;
  Status parse = run(t, RowsCommand(with_bom));
  ASSERT_FALSE(parse.ok());
  EXPECT_EQ(parse.error().message(), "Failed to parse --query-file JSON");
  EXPECT_EQ(error::exit_code(parse.error()), 1);

  QueryArgs offset = table_query();
  offset.offset = 3;
  Status unsorted = run(t, RowsCommand(offset));
  ASSERT_FALSE(unsorted.ok());
  EXPECT_EQ(unsorted.error().message(), "Offset pagination requires a sort.");

  QueryArgs cursor = table_query();
  // A whitespace-only cursor counts as empty.
  cursor.cursor = "  ";
  Status blank = run(t, RowsCommand(cursor));
  ASSERT_FALSE(blank.ok());
  EXPECT_EQ(blank.error().message(), "Query cursor cannot be empty.");

  QueryArgs dash = table_query();
  // "-" is taken as a file path, and the read failure names it as given.
  dash.query_file = "-";
  Status named = run(t, RowsCommand(dash));
  ASSERT_FALSE(named.ok());
  EXPECT_EQ(named.error().message(), "Failed to read --query-file -");
  // None of the four failing runs reaches the server.
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(RavoRowsTest, NotesGoToStandardErrorInTableModeOnly) {
  answer({std::string("{") + kColumns + R"(,"rows":[],"hasMore":false,"limit":100})"});
  // On a terminal the table mode still prints the column table to stdout; the empty-result note
  // goes to stderr.
  TestContext tty({.stdout_tty = true});
  ASSERT_TRUE(run(tty, RowsCommand(table_query())).ok());
  EXPECT_EQ(tty.err(), "No rows found in this Ravo table.\n");
  EXPECT_EQ(tty.out(), "COLUMN ID  NAME  TITLE  PHYSICAL  TYPE\nc1         n     Name   p         text\n");

  answer({rows_page(5, 0, true, R"(,"nextOffset":5)")});
  QueryArgs json = table_query();
  json.view_id = std::nullopt;
  json.limit = 5;
  // In JSON mode no continuation note is written even though the page has more rows, and the
  // requested limit appears in the JSON.
  json.output.json = true;
  TestContext j;
  ASSERT_TRUE(run(j, RowsCommand(json)).ok());
  EXPECT_EQ(j.err(), "");
  EXPECT_NE(j.out().find("\"limit\": 5"), std::string::npos) << j.out();
}

}  // namespace
}  // namespace brv::commands::ravo
