/*
 * Tests of list filtering. Worker rows are kept by index when the filter is a case-insensitive
 * substring of the name. Runs are kept as pointers into the given list, in their order. Clearing a
 * filter ends its editing.
 */
#include "workers_ui/app/filters.h"

#include <gtest/gtest.h>

#include "unit/workers_ui/app/app_fixture.h"

namespace brv::workers_ui::app {
namespace {

using testing::run;
using testing::worker;
using Indices = std::vector<std::size_t>;

// The names and IDs are chosen so that a match on the ID instead of the name would show up:
// "w_ord_9" has "ord" only in its ID.
std::vector<WorkerRow> rows() {
  return {
      WorkerRow{worker("w_orders", "orders"), false, {}},
      WorkerRow{worker("w_ord_9", "billing"), false, {}},  // the ID alone contains "ord"
      WorkerRow{worker("w_sword", "Sword-sync"), false, {}},
      WorkerRow{worker("w_straße", "STRASSE Ärger"), false, {}},
  };
}

TEST(FiltersTest, WorkerRowsMatchTheLowerCasedNameOnly) {
  struct Case {
    std::optional<std::string> filter;
    Indices kept;
  };
  // "ORD" keeps rows 0 and 2 but not row 1, whose ID alone contains it. "w_" is in every ID and no
  // name, so nothing is kept. No filter and an empty filter both keep every row.
  const Case cases[] = {
      {std::nullopt, {0, 1, 2, 3}},
      {"", {0, 1, 2, 3}},
      {"ORD", {0, 2}},
      {"w_", {}},
      {"äRG", {3}},  // full Unicode lower-casing of both sides
      {"-SYNC", {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter.value_or("<none>"));
    EXPECT_EQ(filter_worker_rows(rows(), c.filter), c.kept);
  }
}

TEST(FiltersTest, RunsKeepTheirOrderAndNotLoadedRunsGiveNothing) {
  const std::vector<records::Run> runs = {run("w", "r_sync_1", "Nightly sync"), run("w", "r_2", "manual"),
                                          run("w", "r_3", "SYNC retry")};
  // filter_runs returns pointers, so the kept entries are compared by address, which checks both
  // their order and that they are the original elements.
  EXPECT_EQ(filter_runs(&runs, std::nullopt).size(), 3u);
  const auto kept = filter_runs(&runs, std::string("sync"));
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0], &runs[0]);
  EXPECT_EQ(kept[1], &runs[2]);
  EXPECT_TRUE(filter_runs(&runs, std::string("r_2")).empty());  // the run ID is not looked at

  // A null list, or a Loadable that has not loaded, gives nothing, even with an empty filter.
  EXPECT_TRUE(filter_runs(nullptr, std::nullopt).empty());
  EXPECT_TRUE(filter_runs(loaded_list(Loadable<records::Run>{}), std::string("")).empty());
}

TEST(FiltersTest, ClearingLeavesNoFilterAndStopsEditing) {
  std::optional<std::string> filter = "abc";
  bool editing = true;
  // Clearing resets the optional to no value, not to "", and turns editing off.
  clear_list_filter(filter, editing);
  EXPECT_FALSE(filter);
  EXPECT_FALSE(editing);
}

}  // namespace
}  // namespace brv::workers_ui::app
