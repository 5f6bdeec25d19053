// Reading the answer of a row query: a page when the body reads as one, else
// a refusal, else the one untagged-choice error; and writing pages and the
// single-row output.

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "records/ravo/query_result.h"
#include "records/record_writer.h"

namespace brv::records::query_result_test {
namespace {

// "page = ..." or "rejected = ..." with the record written back compactly
// (a refusal has no writer of its own: its parts are shown), or the error.
std::string shown(std::string_view body) {
  // deserialize_query_result returns either a value holding one of two record kinds or an error. A
  // body that fits both the page and the refusal shapes comes back as a page, as the mixed rows in
  // kCases show.
  auto result = deserialize_query_result(body);
  if (!result) return result.error().text();
  // A page is written back compactly, members in a fixed order whatever order the body used, and
  // cell objects with keys sorted: {"z":null,"a":"x"} comes back as {"a":"x","z":null}.
  if (const auto* page = std::get_if<QueryResponse>(&*result)) return "page = " + *to_compact(*page);
  // Reached only when the result is not a page; std::get throws std::bad_variant_access if it
  // holds anything but a QueryRejected, which fails the test instead of showing a line.
  const auto& rejected = std::get<QueryRejected>(*result);
  // Status and code are shown as their wire words through to_text, and an absent or null request
  // id shows as "none", so "{" REJ ",\"diagnostics\":[]}" gives "rejected = bad
  // [error/query_invalid] id=none".
  std::string out = "rejected = " + rejected.message + " [" + std::string(to_text(rejected.status)) + "/" +
                    std::string(to_text(rejected.code)) + "] id=" + rejected.request_id.value_or("none");
  // Diagnostics are appended in body order, each as " {code: message @" followed by its path parts
  // and a closing brace.
  for (const QueryDiagnostic& d : rejected.diagnostics) {
    out += " {" + d.code + ": " + d.message + " @";
    for (const QueryDiagnosticPathPart& p : d.path) {
      // A missing key or index prints "-", so {"key":"filter"} gives " (filter,-)", {"index":2}
      // gives " (-,2)" and {} gives " (-,-)".
      out += " (" + p.key.value_or("-") + "," + (p.index ? std::to_string(*p.index) : "-") + ")";
    }
    out += "}";
  }
  return out;
}

// One row of the table: the raw body and the exact text shown() must return for it.
struct Case {
  std::string input;
  std::string expected;
};

// The required members of a page, without braces so rows can add members around them; limit must
// be a non-negative whole number, since -1 and 1.5 fail.
#define PAGE R"("columns":[],"rows":[],"hasMore":false,"limit":50)"
// How PAGE writes back: the absent nextCursor and nextOffset appear as null, between rows and
// hasMore.
#define PAGE_OUT R"({"columns":[],"rows":[],"nextCursor":null,"nextOffset":null,"hasMore":false,"limit":50})"
// Status, code and message of a refusal; "{" REJ "}" alone fails with NO_MATCH, so every refusal
// row also supplies diagnostics.
#define REJ R"("status":"error","code":"query_invalid","message":"bad")"
// The single error for a body that fits neither shape; the errors from the page and refusal
// attempts are not reported.
#define NO_MATCH "data did not match any variant of untagged enum QueryResult"

// clang-format off
const Case kCases[] = {
  // Pages
  {"{" PAGE "}", "page = " PAGE_OUT},
  {" {" PAGE R"(,"nextCursor":null,"nextOffset":null} )", "page = " PAGE_OUT},
  {R"({"columns":[{"id":"c1","name":"n","title":"T","physicalName":"p","type":"multi_select"}],"rows":[{"id":"r1","cells":{"c2":[1,-2,2.5],"c1":{"z":null,"a":"x"}}}],"nextCursor":"k","nextOffset":18446744073709551615,"hasMore":true,"limit":0})",
   R"(page = {"columns":[{"id":"c1","name":"n","title":"T","physicalName":"p","type":"multi_select"}],"rows":[{"id":"r1","cells":{"c1":{"a":"x","z":null},"c2":[1,-2,2.5]}}],"nextCursor":"k","nextOffset":18446744073709551615,"hasMore":true,"limit":0})"},
  // A repeated cell keeps its last value; cells are not checked against the columns.
  {R"({"columns":[],"rows":[{"id":"r","cells":{"a":1,"a":2,"b":{"k":1,"k":3}}}],"hasMore":false,"limit":1})",
   R"(page = {"columns":[],"rows":[{"id":"r","cells":{"a":2,"b":{"k":3}}}],"nextCursor":null,"nextOffset":null,"hasMore":false,"limit":1})"},
  // The array forms of a page and of its parts.
  {R"([[["c","n","T","p","text"]],[["r",{}]],null,5,true,10])",
   R"(page = {"columns":[{"id":"c","name":"n","title":"T","physicalName":"p","type":"text"}],"rows":[{"id":"r","cells":{}}],"nextCursor":null,"nextOffset":5,"hasMore":true,"limit":10})"},
  // A body that is both reads as a page.
  {"{" PAGE "," REJ R"(,"diagnostics":[]})", "page = " PAGE_OUT},
  {R"({"status":{"error":null},"columns":[],"rows":[],"hasMore":false,"limit":50,"code":"timeout"})", "page = " PAGE_OUT},

  // Refusals
  {"{" REJ R"(,"diagnostics":[]})", "rejected = bad [error/query_invalid] id=none"},
  {"{" REJ R"(,"diagnostics":[{"code":"unknown_column","message":"no such column","path":[{"key":"filter"},{"index":2},{}]}],"requestId":"rq1"})",
   "rejected = bad [error/query_invalid] id=rq1 {unknown_column: no such column @ (filter,-) (-,2) (-,-)}"},
  {R"({"status":{"error":null},"code":{"query_invalid":null},"message":"m","diagnostics":[],"requestId":null})", "rejected = m [error/query_invalid] id=none"},
  {R"(["error","query_invalid","m",[["c","m",[[null,0]]]],"r"])", "rejected = m [error/query_invalid] id=r {c: m @ (-,0)}"},
  {"{" REJ R"(,"diagnostics":[],"extra":{"deep":[[{}]]}})", "rejected = bad [error/query_invalid] id=none"},

  // Neither: the errors of both tries are dropped.
  {R"({"status":"error","code":"timeout","message":"m","diagnostics":[]})", NO_MATCH},
  {R"({"status":"failed","code":"query_invalid","message":"m","diagnostics":[]})", NO_MATCH},
  {"{" REJ "}", NO_MATCH},
  {"{" REJ R"(,"diagnostics":[{"code":"c","message":"m","path":[{"index":-1}]}]})", NO_MATCH},
  {R"({"columns":[],"rows":[],"hasMore":false,"limit":-1})", NO_MATCH},
  {R"({"columns":[],"rows":[],"hasMore":false,"limit":1.5})", NO_MATCH},
  {R"({"columns":[],"rows":[],"limit":1})", NO_MATCH},
  {R"({"columns":[{"id":"c","name":"n","title":"T","physicalName":"p","type":"multi-select"}],"rows":[],"hasMore":false,"limit":1})", NO_MATCH},
  {R"({"columns":[],"rows":[{"id":"r","cells":null}],"hasMore":false,"limit":1})", NO_MATCH},
  {R"({"columns":[],"rows":[],"hasMore":false,"limit":1,"limit":2})", NO_MATCH},
  {R"([[],[],null,null,false])", NO_MATCH},
  {R"([[],[],null,null,false,1,2])", NO_MATCH},
  {"{}", NO_MATCH},
  {"null", NO_MATCH},
  {R"("page")", NO_MATCH},
  {"12", NO_MATCH},

  // Errors of the text itself keep their position; text after the value fails.
  {"", "EOF while parsing a value at line 1 column 0"},
  {R"({"columns":[)", "EOF while parsing a list at line 1 column 12"},
  {"{" PAGE "} {}", "trailing characters at line 1 column 53"},
  {"{} x", NO_MATCH},
};
// clang-format on

TEST(QueryResultRead, Table) {
  // EXPECT_EQ records a mismatch without leaving the loop, so every row is checked, and the
  // streamed input names the failing row.
  for (const Case& c : kCases) EXPECT_EQ(shown(c.input), c.expected) << c.input;
}

TEST(QueryResultRead, StringsMustBeUtf8) {
  // The body is otherwise a valid page; the lone 0xff byte in the row id is not valid UTF-8, and
  // the error still carries a line and column.
  EXPECT_EQ(shown("{\"columns\":[],\"rows\":[{\"id\":\"\xff\",\"cells\":{}}],\"hasMore\":false,\"limit\":1}"), "invalid unicode code point at line 1 column 30");
}

// A column shared by both write tests; ColumnType::Select writes as "select".
QueryColumn column() { return {"c1", "status", "Status", "status_p", ColumnType::Select}; }

TEST(QueryResultWrite, PageWritesEveryMemberInOrder) {
  QueryResponse page;
  page.columns = {column()};
  // Cells are given c1 before c0 and object keys b before a, yet the expected text lists c0 before
  // c1 and a before b: cell maps and nested objects are written in key order, while array elements
  // keep theirs.
  page.rows = {QueryRow{"r1", {{"c1", nlohmann::json::parse(R"({"b":[1,{}],"a":null})")}, {"c0", 1.5}}}, QueryRow{"r2", {}}};
  // next_cursor and next_offset stay unset and are written as null.
  page.limit = 2;
  page.has_more = true;
  // to_pretty indents two spaces per level and writes an empty container on one line, as "cells":
  // {} for r2 shows.
  EXPECT_EQ(*to_pretty(page),
            "{\n"
            "  \"columns\": [\n"
            "    {\n"
            "      \"id\": \"c1\",\n"
            "      \"name\": \"status\",\n"
            "      \"title\": \"Status\",\n"
            "      \"physicalName\": \"status_p\",\n"
            "      \"type\": \"select\"\n"
            "    }\n"
            "  ],\n"
            "  \"rows\": [\n"
            "    {\n"
            "      \"id\": \"r1\",\n"
            "      \"cells\": {\n"
            "        \"c0\": 1.5,\n"
            "        \"c1\": {\n"
            "          \"a\": null,\n"
            "          \"b\": [\n"
            "            1,\n"
            "            {}\n"
            "          ]\n"
            "        }\n"
            "      }\n"
            "    },\n"
            "    {\n"
            "      \"id\": \"r2\",\n"
            "      \"cells\": {}\n"
            "    }\n"
            "  ],\n"
            "  \"nextCursor\": null,\n"
            "  \"nextOffset\": null,\n"
            "  \"hasMore\": true,\n"
            "  \"limit\": 2\n"
            "}");
}

TEST(QueryResultWrite, SingleRowOutputHoldsColumnsAndRow) {
  // The single-row output holds the columns and one row, written under "columns" and "row".
  RowGetOutput out{{column()}, QueryRow{"r1", {{"c1", "high"}}}};
  EXPECT_EQ(*to_pretty(out),
            "{\n"
            "  \"columns\": [\n"
            "    {\n"
            "      \"id\": \"c1\",\n"
            "      \"name\": \"status\",\n"
            "      \"title\": \"Status\",\n"
            "      \"physicalName\": \"status_p\",\n"
            "      \"type\": \"select\"\n"
            "    }\n"
            "  ],\n"
            "  \"row\": {\n"
            "    \"id\": \"r1\",\n"
            "    \"cells\": {\n"
            "      \"c1\": \"high\"\n"
            "    }\n"
            "  }\n"
            "}");
  // A default-built output still writes every member: an empty column list and a row with an empty
  // id and no cells.
  EXPECT_EQ(*to_pretty(RowGetOutput{}), "{\n  \"columns\": [],\n  \"row\": {\n    \"id\": \"\",\n    \"cells\": {}\n  }\n}");
}

// Numbers in cells keep their kind: an unsigned, a signed and a float each
// come back as written.
TEST(QueryResultRead, CellNumbersKeepTheirKind) {
  // Each cell sits at the edge of its kind: UINT64_MAX, INT64_MIN, and a small float in exponent
  // form.
  auto result = deserialize_query_result(
      R"({"columns":[],"rows":[{"id":"r","cells":{"u":18446744073709551615,"i":-9223372036854775808,"f":1e-6}}],"hasMore":false,"limit":1})");
  // ASSERT ends the test here on an error, so the std::get and at() calls below never run on a
  // failed read.
  ASSERT_TRUE(result);
  const QueryRow& row = std::get<QueryResponse>(*result).rows.at(0);
  // The largest u64 stays an unsigned integer instead of becoming a float, so its exact value
  // survives.
  EXPECT_TRUE(row.cells.at("u").is_number_unsigned());
  EXPECT_EQ(row.cells.at("u").get<std::uint64_t>(), UINT64_MAX);
  EXPECT_TRUE(row.cells.at("i").is_number_integer());
  EXPECT_EQ(row.cells.at("i").get<std::int64_t>(), INT64_MIN);
  EXPECT_TRUE(row.cells.at("f").is_number_float());
  // Written back, cells come in key order f, i, u, and 1e-6 keeps its exponent form, so all three
  // numbers round-trip as read.
  EXPECT_EQ(*to_compact(row), R"({"id":"r","cells":{"f":1e-6,"i":-9223372036854775808,"u":18446744073709551615}})");
}

}  // namespace
}  // namespace brv::records::query_result_test
