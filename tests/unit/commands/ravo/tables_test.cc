/*
 * Tests the Ravo tables command against the fake server. Listing follows every cursor, caches the
 * tables per workspace and stops at 1000 pages, and a repeated or missing cursor fails with
 * nothing printed or cached. Get is shown in plain and table form, and it writes a sorted cache of
 * related collection ids. Declaration errors fail before any request, plan and apply send
 * normalised collection ids, and a destructive apply needs --yes without a terminal. The table
 * printers are also exercised on their own, writing to a temporary file that is read back.
 */
#include "commands/ravo/tables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "commands/ravo/table_printers.h"
#include "unit/commands/ravo/ravo_run_fixture.h"

namespace brv::commands::ravo {
namespace {

using brv::testing::TestContext;
using testing::kWorkspace;

// Every field is derived from id: "t1" gives name n_t1, title "T t1" and physical name p_t1.
std::string table_json(const std::string& id) {
  return R"({"id":")" + id + R"(","name":"n_)" + id + R"(","title":"T )" + id +
         R"(","physicalName":"p_)" + id + R"(","status":"active","rowCountEstimate":3,"updatedAt":"2026-01-01"})";
}

// cursor_json is raw JSON, so a cursor string needs its quotes. An empty argument omits nextCursor
// entirely, which differs from passing R"("")" for an empty string.
std::string page(const std::string& tables, bool more, const std::string& cursor_json) {
  return R"({"tables":[)" + tables + R"(],"hasMore":)" + (more ? "true" : "false") +
         (cursor_json.empty() ? "" : R"(,"nextCursor":)" + cursor_json) + "}";
}

// The cache file name embeds the workspace id, so a workspace id shapes this path.
std::filesystem::path tables_cache(TestContext& t) {
  return t.home() / "cache" / "ravo" / (std::string("tables-") + kWorkspace + ".json");
}

class RavoTablesTest : public testing::RavoRunTest {};

TEST_F(RavoTablesTest, ListFollowsEveryCursorThenCachesAndPrints) {
  // The third page says hasMore false, so its cursor "ignored" is never sent and only three
  // requests are made.
  answer({page(table_json("t1"), true, R"("c1")"), page(table_json("t2"), true, R"("c2")"),
          page(table_json("t3"), false, R"("ignored")")});
  TestContext t;
  // Output arguments are read here as {json, plain}; plain mode prints one tab-separated line per
  // table.
  Status status = run(t, TablesCommand(ListTables{{false, true}}));
  ASSERT_TRUE(status.ok()) << status.error().message();
  EXPECT_EQ(bodies(), (std::vector<std::string>{R"({"operation":{"type":"listTables"}})",
                                                R"({"operation":{"type":"listTables","cursor":"c1"}})",
                                                R"({"operation":{"type":"listTables","cursor":"c2"}})"}));
  EXPECT_EQ(t.out(),
            "t1\tn_t1\tT t1\tp_t1\tactive\t3\t2026-01-01\n"
            "t2\tn_t2\tT t2\tp_t2\tactive\t3\t2026-01-01\n"
            "t3\tn_t3\tT t3\tp_t3\tactive\t3\t2026-01-01\n");
  std::ifstream cache(tables_cache(t));
  std::string cached((std::istreambuf_iterator<char>(cache)), {});
  // The cache holds the listed tables as a JSON array, starting with t1.
  EXPECT_EQ(cached.rfind(R"([{"id":"t1","name":"n_t1")", 0), 0u) << cached;
}

TEST_F(RavoTablesTest, PagingFailuresPrintAndCacheNothing) {
  struct Case {
    std::vector<std::string> pages;
    std::string message;
  };
  const Case cases[] = {
      {{page("", true, R"("c1")"), page("", true, R"("c2")"), page("", true, R"("c1")")},
       "Ravo returned a repeated table-list cursor."},
      {{page(table_json("t1"), true, R"("")")}, "Ravo returned hasMore without a continuation cursor."},
      {{page(table_json("t1"), true, "")}, "Ravo returned hasMore without a continuation cursor."},
  };
  for (const Case& c : cases) {
    answer(c.pages);
    TestContext t;
    Status status = run(t, TablesCommand(ListTables{{true, false}}));
    ASSERT_FALSE(status.ok()) << c.message;
    EXPECT_EQ(status.error().message(), c.message);
    EXPECT_EQ(error::exit_code(status.error()), 5);
    EXPECT_EQ(t.out(), "");
    // Nothing is printed or cached when any page is rejected, even after good pages.
    EXPECT_FALSE(std::filesystem::exists(tables_cache(t)));
  }
}

TEST_F(RavoTablesTest, ListStopsAtThePageBound) {
  int served = 0;
  // Each reply carries a new cursor and hasMore true, so the repeat check never fires and only the
  // page bound ends the listing, after exactly 1000 requests.
  server_.route("POST", "/api/v3/ravoCli", [&served](const brv::testing::LoggedRequest&) {
    ++served;
    return brv::testing::FakeResponse::json(200, page("", true, "\"c" + std::to_string(served) + "\""));
  });
  TestContext t;
  Status status = run(t, TablesCommand(ListTables{}));
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message(), "Ravo table listing exceeded the 1000-page safety bound.");
  EXPECT_EQ(server_.request_count(), 1000u);
}

TEST_F(RavoTablesTest, AnEmptyWorkspaceOnATerminalSaysSoOnStandardError) {
  // An empty workspace still succeeds and writes the cache; on a terminal the note goes to stderr
  // and stdout stays empty.
  answer({page("", false, "")});
  TestContext t({.stdout_tty = true});
  ASSERT_TRUE(run(t, TablesCommand(ListTables{})).ok());
  EXPECT_EQ(t.out(), "");
  EXPECT_EQ(t.err(), "No Ravo tables found in this workspace.\n");
  EXPECT_TRUE(std::filesystem::exists(tables_cache(t)));
}

TEST_F(RavoTablesTest, AnUnsafeWorkspaceWritesNoCache) {
  answer({page(table_json("t1"), false, "")});
  TestContext t;
  t.env().set("BRIVEL_BASE_URL", server_.base_url());
  // A workspace id containing a path step still lets the listing succeed, but no file named
  // tables-* or escape.json is written anywhere under the home directory.
  t.env().set("BRIVEL_WORKSPACE_ID", "../escape");
  t.env().set("BRIVEL_API_TOKEN", "tok_ravo");
  ASSERT_TRUE(ravo::run(t.ctx(), TablesCommand(ListTables{{false, true}})).ok());
  for (const auto& entry : std::filesystem::recursive_directory_iterator(t.home())) {
    EXPECT_EQ(entry.path().filename().string().find("tables-"), std::string::npos) << entry.path();
    EXPECT_NE(entry.path().filename(), "escape.json") << entry.path();
  }
}

// The title "Due\tdate" holds a tab. c2 and c5 point at the same collection, and c4 points at a
// second one. The unique constraint spans c1 and c3.
const char* kSchema = R"({"table":{"id":"t1","name":"orders","title":"Orders","physicalName":"p_orders","status":"active"},
  "columns":[
    {"id":"c1","name":"due","title":"Due\tdate","physicalName":"p_due","type":"date","mutability":"read_write","status":"active","selectOptions":[]},
    {"id":"c2","name":"owner","title":"Owner","physicalName":"p_owner","type":"relation","config":{"entity_type":"collection","id":"bbbbbbbb-0000-0000-0000-000000000001"},"mutability":"read_only","status":"active","selectOptions":[]},
    {"id":"c3","name":"prio","title":"Prio","physicalName":"p_prio","type":"select","mutability":"read_only","status":"active","selectOptions":[{"id":"o1","name":"hi","title":"High","color":"red"}]},
    {"id":"c4","name":"also","title":"Also","physicalName":"p_also","type":"relation","config":{"entity_type":"collection","id":"aaaaaaaa-0000-0000-0000-000000000001"},"mutability":"read_only","status":"active","selectOptions":[]},
    {"id":"c5","name":"again","title":"Again","physicalName":"p_again","type":"relation","config":{"entity_type":"collection","id":"bbbbbbbb-0000-0000-0000-000000000001"},"mutability":"read_only","status":"active","selectOptions":[]}],
  "uniqueConstraints":[{"id":"u1","columnIds":["c1","c3"],"status":"active"}]})";

TEST_F(RavoTablesTest, GetInItsThreeFormsAndTheRelatedCollectionCache) {
  answer({kSchema});
  TestContext plain;
  ASSERT_TRUE(run(plain, TablesCommand(GetTable{{"t1", {false, true}}})).ok());
  // Plain mode prints one tagged line per record. The tab in the title prints as a space, a
  // relation column ends with its collection id, and each select option follows its column on an
  // "option" line.
  EXPECT_EQ(plain.out(),
            "table\tt1\torders\tOrders\tp_orders\tactive\n"
            "column\tc1\tdue\tDue date\tp_due\tdate\tactive\tread_write\t\n"
            "column\tc2\towner\tOwner\tp_owner\trelation\tactive\tread_only\tbbbbbbbb-0000-0000-0000-000000000001\n"
            "column\tc3\tprio\tPrio\tp_prio\tselect\tactive\tread_only\t\n"
            "option\tc3\to1\thi\tHigh\tred\n"
            "column\tc4\talso\tAlso\tp_also\trelation\tactive\tread_only\taaaaaaaa-0000-0000-0000-000000000001\n"
            "column\tc5\tagain\tAgain\tp_again\trelation\tactive\tread_only\tbbbbbbbb-0000-0000-0000-000000000001\n"
            "unique_constraint\tu1\tactive\tc1,c3\n");
  // The related-collection cache is sorted and holds no duplicates. The id shared by c2 and c5
  // appears once, and the id from c4 comes first although c4 follows c2.
  std::ifstream cache(plain.home() / "cache" / "ravo" /
                      (std::string("related-collections-prod-") + kWorkspace + ".json"));
  std::string cached((std::istreambuf_iterator<char>(cache)), {});
  EXPECT_EQ(cached, R"(["aaaaaaaa-0000-0000-0000-000000000001","bbbbbbbb-0000-0000-0000-000000000001"])");

  TestContext table({.stdout_tty = true});
  ASSERT_TRUE(run(table, TablesCommand(GetTable{{"t1", {}}})).ok());
  const std::string out = table.out();
  // Table mode prints a label/value block, a blank line and then the column table.
  EXPECT_EQ(out.rfind("ID             t1\nName           orders\nTitle          Orders\n"
                      "Physical name  p_orders\nStatus         active\n\nCOLUMN ID  NAME ",
                      0),
            0u)
      << out;
  EXPECT_NE(out.find("Due date"), std::string::npos) << "a tab in a title prints as a space";
  // Table mode writes mutability read_write as read-write.
  EXPECT_NE(out.find("read-write"), std::string::npos);
  EXPECT_NE(out.find("\n\nCONSTRAINT ID  STATUS  COLUMN IDS\nu1             active  c1,c3     \n"),
            std::string::npos)
      << out;
}

// Writes text under the test's home directory and returns the path.
std::filesystem::path write_file(TestContext& t, const std::string& name, const std::string& text) {
  std::filesystem::path path = t.home() / name;
  std::ofstream(path) << text;
  return path;
}

// Plans are read from fields such as destructive and the two fingerprints. This one changes
// nothing, while the next removes a column and is marked destructive.
const char* kPlanNoChanges =
    R"({"currentFingerprint":"cf","planFingerprint":"pf","action":"update","changes":[],"selectOptionChanges":[],"uniqueConstraintChanges":[],"destructive":false})";
const char* kPlanDestructive =
    R"({"currentFingerprint":"cf1","planFingerprint":"pf1","action":"update","changes":[{"action":"remove","current":{"name":"a","title":"A","type":"text"}}],"selectOptionChanges":[],"uniqueConstraintChanges":[],"destructive":true})";

// One relation column whose collection id is inserted raw, so tests can pass ids with spaces or
// uppercase.
std::string relation_declaration(const std::string& id) {
  return R"({"table":{"name":"orders","title":"Orders","schema":{"columns":[{"name":"owner","title":"Owner","type":"relation","config":{"entity_type":"collection","id":")" +
         id + R"("}}]}}})";
}

TEST_F(RavoTablesTest, DeclarationChecksBeforeSignIn) {
  struct Case {
    std::string column;
    std::string message;
  };
  // Every declaration also has column b, text with relation config, which is itself invalid. Each
  // expected message names a, so columns are checked in order and the first error is the one
  // reported, with exit code 2.
  const Case cases[] = {
      {R"({"name":"a","title":"A","type":"text","config":{"entity_type":"collection"}})",
       "Column 'a' has relation config, but its type is not relation or array_relation."},
      {R"({"name":"a","title":"A","type":"relation","config":{"entity_type":"collection","id":"   "}})",
       "Column 'a' requires config with entity_type 'collection' and a non-empty id."},
      {R"({"name":"a","title":"A","type":"relation","config":{"id":"0a1b2c3d4e5f60718293a4b5c6d7e8f9"}})",
       "Column 'a' requires config with entity_type 'collection' and a non-empty id."},
      {R"({"name":"a","title":"A","type":"array_relation","config":{"entity_type":"collection","id":"00000000-0000-0000-0000-000000000000"}})",
       "Column 'a' config: Invalid collection ID `00000000-0000-0000-0000-000000000000`. Expected a non-nil UUID."},
      {R"({"name":"a","title":"A","type":"relation","config":{"entity_type":"collection","id":"0a1b2c3d4e5f60718293a4b5c6d7e8f"}})",
       "Column 'a' config: Invalid collection ID `0a1b2c3d4e5f60718293a4b5c6d7e8f`. Expected a non-nil UUID."},
  };
  for (const Case& c : cases) {
    TestContext t;
    auto path = write_file(t, "decl.json",
                           R"({"table":{"name":"o","title":"O","schema":{"columns":[)" + c.column +
                               R"(,{"name":"b","title":"B","type":"text","config":{"entity_type":"collection"}}]}}})");
    // This failing case, like the missing-file case, is run with false as run's third argument.
    Status status = run(t, TablesCommand(TablePlanArgs{path, {}}), false);
    ASSERT_FALSE(status.ok()) << c.message;
    EXPECT_EQ(status.error().message(), c.message);
    EXPECT_EQ(error::exit_code(status.error()), 2);
  }
  TestContext t;
  auto empty_config = write_file(t, "ok.json",
                                 R"({"table":{"name":"o","title":"O","schema":{"columns":[{"name":"a","title":"A","type":"text","config":{}}]}}})");
  answer({kPlanNoChanges});
  EXPECT_TRUE(run(t, TablesCommand(TablePlanArgs{empty_config, {}})).ok());

  TestContext missing;
  Status status = run(missing, TablesCommand(TablePlanArgs{missing.home() / "nope.json", {}}), false);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message(), "Failed to read table declaration " + (missing.home() / "nope.json").string());
  // The single request is the plan of the valid declaration; no failing case sent anything.
  EXPECT_EQ(server_.request_count(), 1u);
}

TEST_F(RavoTablesTest, PlanSendsNormalisedCollectionIdsAndPrintsNoChanges) {
  answer({kPlanNoChanges});
  TestContext t({.stdout_tty = true});
  // The id has surrounding spaces, uppercase letters and no dashes. It is sent trimmed, lowercased
  // and in the 8-4-4-4-12 dashed form.
  auto path = write_file(t, "decl.json", relation_declaration("  0A1B2C3D4E5F60718293A4B5C6D7E8F9 "));
  ASSERT_TRUE(run(t, TablesCommand(TablePlanArgs{path, {}})).ok());
  EXPECT_NE(bodies().at(0).find(R"("config":{"entity_type":"collection","id":"0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9"})"),
            std::string::npos)
      << bodies().at(0);
  // On a terminal the plan prints as label/value lines, and an empty change list prints as none.
  EXPECT_EQ(t.out(),
            "Action               update\nDestructive          false\nCurrent fingerprint  cf\n"
            "Plan fingerprint     pf\nChanges              none\n");

  TestContext plain;
  ASSERT_TRUE(run(plain, TablesCommand(TablePlanArgs{path, {false, true}})).ok());
  // Plain mode prints the action, the destructive flag and the plan fingerprint, separated by
  // tabs.
  EXPECT_EQ(plain.out(), "update\tfalse\tpf\n");
}

TEST_F(RavoTablesTest, ApplyOfADestructivePlanNeedsYesWithoutATerminal) {
  // Two responses: first the plan, then the apply result.
  answer({kPlanDestructive, R"({"tableId":"t9"})"});
  TestContext t;
  auto path = write_file(t, "decl.json", relation_declaration("0a1b2c3d4e5f60718293a4b5c6d7e8f9"));
  // Without --yes and with no terminal the destructive plan is refused with exit code 1, after the
  // plan request and before any apply.
  Status refused = run(t, TablesCommand(TableApplyArgs{path, false, {}}));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message(), "Cannot confirm destructive table changes in a non-interactive environment.");
  EXPECT_EQ(refused.error().hint().value_or(""), "Review the plan, then use --yes to apply it.");
  EXPECT_EQ(error::exit_code(refused.error()), 1);
  ASSERT_EQ(bodies().size(), 1u);
  EXPECT_NE(bodies()[0].find("planTable"), std::string::npos);

  answer({kPlanDestructive, R"({"tableId":"t9"})"});
  // With --yes the apply proceeds. It sends the plan's current fingerprint as
  // expectedCurrentFingerprint along with its plan fingerprint and the normalised collection id,
  // and it reports the new table id on stderr.
  TestContext yes({.stdout_tty = true, .stderr_tty = false});
  ASSERT_TRUE(run(yes, TablesCommand(TableApplyArgs{path, true, {}})).ok());
  const std::string apply = bodies().back();
  EXPECT_NE(apply.find(R"("type":"applyTable")"), std::string::npos);
  EXPECT_NE(apply.find(R"(,"expectedCurrentFingerprint":"cf1","planFingerprint":"pf1"}})"), std::string::npos) << apply;
  EXPECT_NE(apply.find("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9"), std::string::npos);
  EXPECT_EQ(yes.out(), "");
  EXPECT_NE(yes.err().find("Table applied: t9"), std::string::npos) << yes.err();
}

TEST(RavoTablePrinters, OptimizationContextTables) {
  records::TableOptimizationContextResponse context;
  context.columns.push_back({"c1", "due", "Due", "p_due", records::ColumnType::MultiSelect,
                             {records::IndexType::Btree, records::IndexType::Gin}});
  records::TableIndex index;
  index.id = "i1";
  index.columns.push_back({"c1", "due", "Due", records::ColumnType::Date, records::IndexColumnTarget::Value,
                           records::SortDirection::Desc, records::NullsPosition::First});
  index.columns.push_back({"c2", "name", "Name", records::ColumnType::Text, records::IndexColumnTarget::Value, {}, {}});
  index.summary_status = "ready";
  // The STATUS column shows summary_status, so this value must not appear in the output.
  index.status = "not shown";
  index.physical_state = records::IndexPhysicalState::Ready;
  index.updated_at = "u";
  context.indexes.push_back(index);
  // A column with a direction and nulls position shows both after its title. A column with neither
  // shows only its title, and columns are joined by ", ".
  EXPECT_EQ(table_index_row(index)[1], "Due DESC NULLS FIRST, Name");
  // Counts come out in key order as key=count joined by commas; an empty map gives an empty
  // string.
  EXPECT_EQ(join_count_map({{"b", 1}, {"a", 2}}), "a=2,b=1");
  EXPECT_EQ(join_count_map({}), "");

  std::FILE* file = std::tmpfile();
  {
    output::StdoutLock out(file);
    ASSERT_TRUE(print_table_optimization_context(out, context, output::OutputMode::Table).ok());
  }
  std::rewind(file);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  std::fclose(file);
  // Every cell, the last column included, is padded to its column width, and the empty ERROR cell
  // is padded as well. The closing line counts the indexes, columns and views.
  EXPECT_EQ(text,
            "COLUMN ID  TITLE  TYPE          COMPATIBLE INDEX TYPES\n"
            "c1         Due    multi_select  btree,gin             \n"
            "\n"
            "ID  COLUMNS                     TYPE   STATUS  PHYSICAL  ERROR  UPDATED\n"
            "i1  Due DESC NULLS FIRST, Name  btree  ready   ready            u      \n"
            "\n"
            "1 indexes, 1 columns, 0 views.\n");
}

TEST(RavoTablePrinters, CellsPadByCharactersAndTheLastColumnToo) {
  std::FILE* file = std::tmpfile();
  {
    output::StdoutLock out(file);
    // The first cell is one two-byte UTF-8 character. Column A is 2 characters wide ("ab"), so
    // that cell gets one pad space plus the two-space gap, showing that padding counts characters,
    // not bytes.
    ASSERT_TRUE(print_ravo_table(out, {"A", "B"}, {{"\xC3\xA9", "x"}, {"ab", "yy"}}, output::OutputMode::Table).ok());
    // In plain mode the tab inside a cell prints as a space and the cell "x\r\n" prints as "x ",
    // so a cell cannot break the tab-separated line.
    ASSERT_TRUE(print_ravo_table(out, {"A", "B"}, {{"a\tb", "x\r\n"}}, output::OutputMode::Plain).ok());
    // With no rows, table mode prints only the header line.
    ASSERT_TRUE(print_ravo_table(out, {"ID"}, {}, output::OutputMode::Table).ok());
  }
  std::rewind(file);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  std::fclose(file);
  EXPECT_EQ(text, "A   B \n\xC3\xA9   x \nab  yy\na b\tx \nID\n");
}

}  // namespace
}  // namespace brv::commands::ravo
