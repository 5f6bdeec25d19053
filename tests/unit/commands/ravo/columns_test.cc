/*
 * Tests running the ravo `columns` commands against the fixture's server. answer queues responses,
 * run executes a ColumnsCommand in a TestContext, and bodies and request_count show what was sent.
 * The cases check the body a create sends, that argument checks fail before any request, which
 * failures get the retry hint, and that deletions need `--yes` without a terminal. They also check
 * how `optimize --wait` polls on the test clock, and how optimization_coverage labels an index.
 */
#include "commands/ravo/columns.h"

#include <gtest/gtest.h>

#include <string>

#include "commands/ravo/column_optimization.h"
#include "unit/commands/ravo/ravo_run_fixture.h"

namespace brv::commands::ravo {
namespace {

using brv::testing::TestContext;

// One column record as the server returns it; create prints its id.
const char* kColumn =
    R"({"id":"col9","name":"n","title":"T","physicalName":"p","type":"select","mutability":"read_only","status":"active","selectOptions":[]})";

class RavoColumnsTest : public testing::RavoRunTest {};

// The blanks around name and title test trimming, and the second option's title keeps its `=`.
CreateColumnArgs select_create() {
  CreateColumnArgs args;
  args.table_id = "t1";
  args.name = " n ";
  args.title = " T ";
  args.column_type = shared::ColumnTypeArg::Select;
  args.options = {{"a", "A"}, {"b", "B=C"}};
  args.output = {false, true};
  return args;
}

// The body carries the trimmed name and title, the type and default mutability in snake case, and
// the options in their given order. Stdout holds only the new id.
TEST_F(RavoColumnsTest, CreateSendsTrimmedFieldsAndPrintsTheId) {
  answer({kColumn});
  TestContext t;
  ASSERT_TRUE(run(t, ColumnsCommand(select_create())).ok());
  EXPECT_EQ(bodies(), std::vector<std::string>{
                          R"({"operation":{"type":"addColumn","tableId":"t1","name":"n","title":"T","columnType":"select","mutability":"read_only","selectOptions":[{"name":"a","title":"A"},{"name":"b","title":"B=C"}]}})"});
  EXPECT_EQ(t.out(), "col9\n");
}

// Each case breaks one rule. The two collection-ID rules exit with 2 and the others with 5.
// request_count stays 0 after all six, so none of them sent a request.
TEST_F(RavoColumnsTest, CreateChecksComeBeforeSignIn) {
  struct Case {
    CreateColumnArgs args;
    std::string message;
    int exit;
  };
  CreateColumnArgs relation = select_create();
  relation.options.clear();
  relation.column_type = shared::ColumnTypeArg::Relation;
  CreateColumnArgs stray = select_create();
  stray.options.clear();
  stray.related_collection_id = "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9";
  CreateColumnArgs text = select_create();
  text.column_type = shared::ColumnTypeArg::Text;
  CreateColumnArgs blank = select_create();
  blank.name = "   ";
  CreateColumnArgs untitled = select_create();
  untitled.title = "";
  // Duplicate option names are refused even when the titles differ.
  CreateColumnArgs twice = select_create();
  twice.options = {{"a", "A"}, {"a", "B"}};
  const Case cases[] = {
      {relation, "Relation columns require --related-collection-id.", 2},
      {stray, "--related-collection-id requires --type relation or --type array-relation.", 2},
      {text, "--option requires --type select or --type multi-select.", 5},
      {blank, "Column name cannot be empty.", 5},
      {untitled, "Column title cannot be empty.", 5},
      {twice, "Select option names must be unique.", 5},
  };
  for (const Case& c : cases) {
    TestContext t;
    Status status = run(t, ColumnsCommand(c.args), false);
    ASSERT_FALSE(status.ok()) << c.message;
    EXPECT_EQ(status.error().message(), c.message);
    EXPECT_EQ(error::exit_code(status.error()), c.exit) << c.message;
  }
  EXPECT_EQ(server_.request_count(), 0u);
}

// A 503 and a request that never gets through both leave it unknown whether the column was added,
// so both get the hint. A 400 is a definite refusal and gets no hint.
TEST_F(RavoColumnsTest, OnlyAnUnknownOutcomeGetsTheRetryHint) {
  const std::string hint = "The outcome is unknown. Run `brv ravo tables get t1` before retrying.";
  answer({R"({"message":"unavailable"})"}, 503);
  TestContext t;
  Status failed = run(t, ColumnsCommand(select_create()));
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().hint().value_or(""), hint);
  EXPECT_EQ(error::exit_code(failed.error()), 5);

  answer({R"({"message":"bad"})"}, 400);
  TestContext bad;
  Status refused = run(bad, ColumnsCommand(select_create()));
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().hint().value_or(""), hint);

  TestContext dropped;
  // This context skips the fixture's run and calls ravo::run directly with its own environment,
  // aimed at an address where the request fails.
  dropped.env().set("BRIVEL_BASE_URL", "http://127.0.0.1:1");
  dropped.env().set("BRIVEL_WORKSPACE_ID", testing::kWorkspace);
  dropped.env().set("BRIVEL_API_TOKEN", "tok");
  Status lost = ravo::run(dropped.ctx(), ColumnsCommand(select_create()));
  ASSERT_FALSE(lost.ok());
  EXPECT_EQ(lost.error().hint().value_or(""), hint);
}

// Without a terminal and without `--yes`, delete and unoptimize each stop with their own message
// and hint before sending anything.
TEST_F(RavoColumnsTest, DeletionsNeedYesWithoutATerminal) {
  answer({kColumn});
  TestContext t;
  Status deleted = run(t, ColumnsCommand(DeleteColumnArgs{"t1", "c1", false, {}}));
  ASSERT_FALSE(deleted.ok());
  EXPECT_EQ(deleted.error().message(), "Cannot confirm column deletion in a non-interactive environment.");
  EXPECT_EQ(deleted.error().hint().value_or(""), "Use --yes to skip the confirmation prompt.");
  Status unoptimized = run(t, ColumnsCommand(UnoptimizeColumnArgs{"t1", "c1", false, {}}));
  ASSERT_FALSE(unoptimized.ok());
  EXPECT_EQ(unoptimized.error().message(), "Cannot confirm index removal in a non-interactive environment.");
  EXPECT_EQ(unoptimized.error().hint().value_or(""), "Use --yes to remove the optimization indexes without a prompt.");
  EXPECT_EQ(server_.request_count(), 0u);
}

// Builds an optimization status response with one index in the given status.
std::string optimization(bool ready, const std::string& status) {
  return R"({"tableId":"t1","columnId":"c1","ready":)" + std::string(ready ? "true" : "false") +
         R"(,"indexes":[{"id":"i1","name":"n","accessMethod":"btree","target":"value","status":")" + status + R"("}]})";
}

// With a timeout of 3 and an answer that stays `building`, the wait fails with exit code 1 and a
// hint to check with `--dry-run`. No sleep is longer than one second, and nothing is printed to
// stdout.
TEST_F(RavoColumnsTest, WaitPollsEverySecondUntilTheDeadline) {
  answer({optimization(false, "building")});
  TestContext t;
  OptimizeColumnArgs args{"t1", "c1", false, true, 3, {}};
  Status status = run(t, ColumnsCommand(args));
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message(), "Timed out waiting for column optimization.");
  EXPECT_EQ(status.error().hint().value_or(""),
            "Background builds continue. Run `brv ravo columns optimize t1 c1 --dry-run` to check their status.");
  EXPECT_EQ(error::exit_code(status.error()), 1);
  // The optimize call, then one poll after each of the first two seconds.
  EXPECT_EQ(server_.request_count(), 3u);
  for (auto sleep : t.clock().sleeps()) EXPECT_LE(sleep, std::chrono::seconds(1));
  EXPECT_EQ(t.out(), "");
}

// An index reported as `failed` ends the wait at the first response, without sleeping. Then a
// `building` answer followed by `ready` succeeds: the ready notice goes to stderr and the index
// table to stdout.
TEST_F(RavoColumnsTest, AStalledIndexFailsAtOnceAndAReadyOneEndsTheWait) {
  answer({optimization(false, "failed")});
  TestContext stalled;
  Status status = run(stalled, ColumnsCommand(OptimizeColumnArgs{"t1", "c1", false, true, 300, {}}));
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message(), "Column optimization is not progressing.");
  EXPECT_EQ(server_.request_count(), 1u);
  EXPECT_TRUE(stalled.clock().sleeps().empty());

  answer({optimization(false, "building"), optimization(true, "ready")});
  TestContext waits({.stdout_tty = true});
  ASSERT_TRUE(run(waits, ColumnsCommand(OptimizeColumnArgs{"t1", "c1", false, true, 300, {}})).ok());
  EXPECT_NE(waits.err().find("Column optimization is ready."), std::string::npos) << waits.err();
  // The columns are the index id, its coverage label and its status, padded to their widths.
  EXPECT_EQ(waits.out(), "INDEX ID  COVERAGE                    STATUS\ni1        Scalar filters and sorting  ready \n");
}

// The rules are tried in order. A sort-key target gives Sorting, and gin gives Membership filters
// whatever the flag. A btree on the value gives Equality filters when the flag is true, and Scalar
// filters and sorting when it is false.
TEST(RavoColumnCoverage, FirstMatchWins) {
  using records::ColumnOptimizationIndex;
  const ColumnOptimizationIndex sort{"s", "n", "btree", "option_sort_key", "ready"};
  const ColumnOptimizationIndex gin{"g", "n", "gin", "value", "ready"};
  const ColumnOptimizationIndex btree{"b", "n", "btree", "value", "ready"};
  EXPECT_EQ(optimization_coverage(sort, true), "Sorting");
  EXPECT_EQ(optimization_coverage(gin, true), "Membership filters");
  EXPECT_EQ(optimization_coverage(gin, false), "Membership filters");
  EXPECT_EQ(optimization_coverage(btree, true), "Equality filters");
  EXPECT_EQ(optimization_coverage(btree, false), "Scalar filters and sorting");
}

}  // namespace
}  // namespace brv::commands::ravo
