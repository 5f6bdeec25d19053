// Data-source pages as text: every property type's cell, the columns, and
// the worked example in table and plain form.
#include "commands/datasources/page_rendering.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/tape.h"
#include "support/test_context.h"

namespace brv::commands::datasources::page_rendering_test {
namespace {

// The text of each page read and taken in turn, then printed in `mode`.
std::string printed_pages(const std::vector<std::string>& pages, output::OutputMode mode) {
  // Stdout is never a terminal here, so Table mode is tested without terminal handling.
  testing::TestContext t({.stdout_tty = false});
  // The rows are taken one page at a time and printed once, after the last page.
  PageRows rows(t.ctx(), mode);
  for (std::string page : pages) {
    // Each page gets a fresh tape.
    json::Tape tape;
    EXPECT_TRUE(tape.read(page, json::Input::Bytes));
    EXPECT_TRUE(rows.take(tape, tape.root()));
  }
  output::StdoutLock out = t.ctx().lock_stdout();
  EXPECT_TRUE(rows.print(out));
  return t.out();
}

// Parses one property object and returns its cell text, which must match exactly.
std::string rendered_cell(std::string property) {
  json::Tape tape;
  EXPECT_TRUE(tape.read(property, json::Input::Bytes));
  return render_property_value(tape, tape.root());
}

TEST(PageRenderingTest, PropertyCells) {
  struct Case {
    const char* property;
    const char* cell;
  };
  // The cases show the rules. Title pieces without plain_text are skipped. A value of the wrong
  // JSON type gives an empty cell. A number keeps 3.0, but 2.50 becomes 2.5. People fall back from
  // an empty name to the email, then to the id. Files keep an empty name. Only a boolean true
  // checkbox gives ✓. A relation shows its count. A date shows start → end. unique_id drops the
  // dash only when the prefix is empty. A formula date shows its start alone. Rollup, button,
  // verification, a non-string type or no type give an empty cell.
  const std::vector<Case> cases = {
      {R"({"type":"title","title":[{"plain_text":"Buy "},{"x":1},{"plain_text":"milk"}]})", "Buy milk"},
      {R"({"type":"rich_text","rich_text":"not an array"})", ""},
      {R"({"type":"url","url":"https://x"})", "https://x"},
      {R"({"type":"email","email":null})", ""},
      {R"({"type":"phone_number","phone_number":5})", ""},
      {R"({"type":"created_time","created_time":"2025-01-02T03:04:05.000Z"})", "2025-01-02T03:04:05.000Z"},
      {R"({"type":"number","number":7})", "7"},
      {R"({"type":"number","number":2.50})", "2.5"},
      {R"({"type":"number","number":3.0})", "3.0"},
      {R"({"type":"number","number":null})", ""},
      {R"({"type":"select","select":{"name":"High"}})", "High"},
      {R"({"type":"status","status":null})", ""},
      {R"({"type":"multi_select","multi_select":[{"name":"A"},{"id":"x"},{"name":"B"}]})", "A, B"},
      {R"({"type":"files","files":[{"name":""},{"name":"f.pdf"}]})", ", f.pdf"},
      {R"({"type":"people","people":[{"name":"","person":{"email":"a@x"}},{"id":""},{"name":"Bo"},{"id":"u3"}]})",
       "a@x, Bo, u3"},
      {R"({"type":"people","people":[{"object":"user"}]})", ""},
      {R"({"type":"created_by","created_by":{"id":"u1"}})", "u1"},
      {R"({"type":"last_edited_by"})", ""},
      {R"({"type":"checkbox","checkbox":true})", "\u2713"},
      {R"({"type":"checkbox","checkbox":false})", ""},
      {R"({"type":"checkbox","checkbox":"true"})", ""},
      {R"({"type":"relation","relation":[]})", ""},
      {R"({"type":"relation","relation":[{"id":"a"}]})", "1 related"},
      {R"({"type":"relation","relation":[{},{},{}]})", "3 related"},
      {R"({"type":"date","date":{"start":"2025-01-01","end":null}})", "2025-01-01"},
      {R"({"type":"date","date":{"start":"2025-01-01","end":"2025-01-05"}})", "2025-01-01 \u2192 2025-01-05"},
      {R"({"type":"date","date":{"end":"2025-01-05"}})", " \u2192 2025-01-05"},
      {R"({"type":"date","date":null})", ""},
      {R"({"type":"unique_id","unique_id":{"prefix":"TASK","number":42}})", "TASK-42"},
      {R"({"type":"unique_id","unique_id":{"prefix":"","number":42}})", "42"},
      {R"({"type":"unique_id","unique_id":{"prefix":"TASK","number":null}})", "TASK-"},
      {R"({"type":"formula","formula":{"type":"string","string":"s"}})", "s"},
      {R"({"type":"formula","formula":{"type":"number","number":1.5}})", "1.5"},
      {R"({"type":"formula","formula":{"type":"boolean","boolean":true}})", "\u2713"},
      {R"({"type":"formula","formula":{"type":"boolean","boolean":false}})", ""},
      {R"({"type":"formula","formula":{"type":"date","date":{"start":"2025-02-03","end":"2025-02-04"}}})",
       "2025-02-03"},
      {R"({"type":"rollup","rollup":{"type":"number","number":3}})", ""},
      {R"({"type":"button","button":{}})", ""},
      {R"({"type":"verification","verification":{"state":"verified"}})", ""},
      {R"({"type":7,"number":7})", ""},
      {R"({"number":7})", ""},
  };
  // SCOPED_TRACE names the failing property, since all cases share one loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    EXPECT_EQ(rendered_cell(c.property), c.cell);
  }
}

// Columns are ID followed by every property name seen on any page, sorted by bytes, so upper case
// comes before lower case (Assignee, Status, due). A missing id, a properties array, or a property
// without a type give empty cells.
TEST(PageRenderingTest, ColumnsInByteOrderAcrossPages) {
  const std::vector<std::string> pages = {
      R"({"properties":{"Status":{"type":"status","status":{"name":"Open"}},"due":{}}})",
      R"({"id":"p2","properties":{"Assignee":{"type":"people","people":[{"name":"Al"}]}}})",
      R"({"id":"p3","properties":[]})",
  };
  // Each column is padded to its widest entry plus two spaces, and only the last column is left
  // unpadded. For example, row p3 is "p3" followed by 2 + 10 + 8 = 20 spaces.
  EXPECT_EQ(printed_pages(pages, output::OutputMode::Table),
            "ID  Assignee  Status  due\n"
            "              Open    \n"
            "p2  Al                \n"
            "p3                    \n");
  // Plain output has no header line. Each row is its cells joined by tabs, so the first page,
  // which has no id, starts with a tab.
  EXPECT_EQ(printed_pages(pages, output::OutputMode::Plain), "\t\tOpen\t\np2\tAl\t\t\np3\t\t\t\n");
}

TEST(PageRenderingTest, WorkedExample) {
  const std::vector<std::string> pages = {
      R"({"id":"p1","properties":{"Name":{"type":"title","title":[{"plain_text":"Buy "},)"
      R"({"plain_text":"milk"}]},"Done":{"type":"checkbox","checkbox":true}}})",
      R"({"id":"p22","properties":{"Name":{"type":"title","title":[]}}})",
  };
  // The ID column is three wide because of p22, so p1 is followed by three spaces. A title with no
  // pieces leaves Name empty.
  EXPECT_EQ(printed_pages(pages, output::OutputMode::Table),
            "ID   Done  Name\n"
            "p1   \u2713     Buy milk\n"
            "p22        \n");
  EXPECT_EQ(printed_pages(pages, output::OutputMode::Plain), "p1\t\u2713\tBuy milk\np22\t\t\n");
}

TEST(PageRenderingTest, TwoByteCharacterWidensItsColumnByTwo) {
  const std::vector<std::string> pages = {
      R"({"id":"a","properties":{"X":{"type":"url","url":"\u00e9"},"Y":{"type":"url","url":"y"}}})"};
  // "é" is two bytes: column X is two wide, so one space of padding follows.
  EXPECT_EQ(printed_pages(pages, output::OutputMode::Table), "ID  X   Y\na   \u00e9   y\n");
}

// A key given twice counts once, with its last value; cells are made safe
// for a terminal, and a plain line keeps its tabs for the columns alone.
TEST(PageRenderingTest, RepeatedKeysAndServerText) {
  // The second id and the second A are kept. The escape sequence in the id is removed, leaving p1,
  // and the tab and line feed in a cell become spaces.
  const std::vector<std::string> pages = {
      R"({"id":"x","id":"p\u001b[31m1","properties":{"A":{"type":"url","url":"old"},"A":{"type":"url","url":"a\tb\nc"}}})"};
  EXPECT_EQ(printed_pages(pages, output::OutputMode::Plain), "p1\ta b c\n");
  EXPECT_EQ(printed_pages(pages, output::OutputMode::Table), "ID  A\np1  a b c\n");
}

// Plain lines of many pages (more than the spools hold in memory): the rows
// before a page with a new column are laid out again by all the columns,
// wherever in the answer that page comes; without one (or with the new
// columns on the first page) the lines stay as they were set aside.
TEST(PageRenderingTest, PlainLinesBeforeAndAfterANewColumn) {
  // Each page has B (whose value holds a tab), an empty D, and E on every page where n % 3 != 1.
  // Only the page given `with_new` also has C and A.
  const auto page = [](int n, bool with_new) {
    std::string text = R"({"id":"p)" + std::to_string(n) + R"(","properties":{"B":{"type":"url","url":"b\tb)" +
                       std::to_string(n) + R"("},"D":{"type":"url","url":""})";
    if (n % 3 != 1) text += R"(,"E":{"type":"number","number":)" + std::to_string(n) + "}";
    if (with_new) text += R"(,"C":{"type":"url","url":"new"},"A":{"type":"url","url":"a"})";
    return text + "}}";
  };
  // The expected line has columns A, B, C, D, E in byte order. Only the page with the new columns
  // fills A and C.
  const auto line = [](int n, bool with_new) {
    return "p" + std::to_string(n) + "\t" + (with_new ? "a" : "") + "\tb b" + std::to_string(n) + "\t" +
           (with_new ? "new" : "") + "\t\t" + (n % 3 != 1 ? std::to_string(n) : "") + "\n";
  };
  // The cases are no new columns (-1), new columns on the first page (0), on the second page (1),
  // and deep in the answer (5000).
  for (const int new_at : {-1, 0, 1, 5000}) {
    SCOPED_TRACE(new_at);
    std::vector<std::string> pages;
    std::string expected;
    for (int n = 0; n < 6000; ++n) {
      pages.push_back(page(n, n == new_at));
      // Without new columns there are only three columns: B, D and E.
      expected += new_at < 0 ? "p" + std::to_string(n) + "\tb b" + std::to_string(n) + "\t\t" +
                                   (n % 3 != 1 ? std::to_string(n) : "") + "\n"
                             : line(n, n == new_at);
    }
    const std::string printed = printed_pages(pages, output::OutputMode::Plain);
    EXPECT_TRUE(printed == expected) << printed.substr(0, 300);
  }
}

}  // namespace
}  // namespace brv::commands::datasources::page_rendering_test
