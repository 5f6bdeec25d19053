/*
 * Checks which periodic reads handle_tick queues: a health read per row every five seconds, a sync
 * status and runs refresh every two seconds for the overview tab or a capability screen, a run
 * logs reload every two seconds once the first logs have arrived, and nothing while a popup is
 * open. The tick helper returns the kinds one tick queued and empties the queue, so each call sees
 * only its own tick's work. TickFixture starts with two workers loaded and w_1's detail state
 * created.
 */
#include "workers_ui/app/tick.h"

#include <gtest/gtest.h>

#include "unit/workers_ui/app/app_fixture.h"

namespace brv::workers_ui::app::tick_test {
namespace {

using namespace std::chrono_literals;
using testing::AppFixture;
using testing::run;
using testing::worker;
using Kind = tasks::TuiTaskKind;

// The kinds queued by one tick, the queue emptied after.
std::vector<Kind> tick(AppFixture& f) {
  // Loads queued before the tick are dropped so they are not counted as tick work.
  f.app.task_queue.clear();
  handle_tick(f.app);
  std::vector<Kind> out;
  for (const tasks::TuiTask& task : f.app.task_queue) out.push_back(tasks::tui_task_kind(task));
  f.app.task_queue.clear();
  return out;
}

const std::vector<Kind> kNothing;
const std::vector<Kind> kSyncRefresh = {Kind::LoadSyncStatus, Kind::LoadRuns};

struct TickFixture : AppFixture {
  TickFixture() { load_workers({worker("w_1", "orders"), worker("w_2", "billing")}); }
};

TEST(TickTest, HealthSweepEveryFiveSeconds) {
  TickFixture f;
  // The first tick sweeps at once, since no sweep time is stored yet.
  EXPECT_EQ(tick(f), (std::vector<Kind>{Kind::LoadSyncHealth, Kind::LoadSyncHealth}));
  f.clock.advance(4900ms);
  EXPECT_EQ(tick(f), kNothing);
  // 4900 ms plus 100 ms is exactly five seconds, and the sweep runs at equality.
  f.clock.advance(100ms);
  f.app.task_queue.clear();
  handle_tick(f.app);
  ASSERT_EQ(f.app.task_queue.size(), 2u);
  EXPECT_EQ(std::get<tasks::LoadSyncHealth>(f.app.task_queue[1]).row_hint, 1u);
  EXPECT_EQ(std::get<tasks::LoadSyncHealth>(f.app.task_queue[1]).worker_id, "w_2");
  EXPECT_EQ(f.app.worker_data.health_checked_at, f.clock.steady_now());

  AppFixture empty;
  empty.load_workers({});
  EXPECT_EQ(tick(empty), kNothing);
  // With no rows no sweep happens, and the sweep time stays unset.
  EXPECT_FALSE(empty.app.worker_data.health_checked_at);
}

TEST(TickTest, DetailRefreshEveryTwoSecondsOnlyWithFocusOnTheOverview) {
  TickFixture f;
  tick(f);  // the first health sweep
  WorkersScreen& screen = worker_screen(f.app);
  EXPECT_EQ(tick(f), kNothing);  // focus on the list

  // Focus on the detail with the overview tab: the first tick refreshes at once and stamps
  // fetched_at.
  screen.focus = WorkersFocus::Detail;
  EXPECT_EQ(tick(f), kSyncRefresh);
  EXPECT_EQ(f.detail("w_1").fetched_at, f.clock.steady_now());
  f.clock.advance(1999ms);
  EXPECT_EQ(tick(f), kNothing);
  // 1999 ms falls short of two seconds; one more millisecond reaches it.
  f.clock.advance(1ms);
  EXPECT_EQ(tick(f), kSyncRefresh);

  f.clock.advance(2s);
  // Two seconds have passed, but a detail on the runs tab is not refreshed.
  f.detail("w_1").tab = DetailTab::Runs;
  EXPECT_EQ(tick(f), kNothing);

  f.detail("w_1").tab = DetailTab::Overview;
  screen.selected = 1;  // a worker without a detail state
  EXPECT_EQ(tick(f), kNothing);
}

TEST(TickTest, CapabilityScreenRefreshesItsWorkerEveryTwoSeconds) {
  TickFixture f;
  f.app.screens.emplace_back(CapabilityScreen{"w_1", "orders", "https://api.test", 0});
  EXPECT_EQ(tick(f), kSyncRefresh);
  EXPECT_FALSE(f.app.worker_data.health_checked_at);  // the worker screen is not ticked
  f.clock.advance(1500ms);
  EXPECT_EQ(tick(f), kNothing);
  f.clock.advance(500ms);
  EXPECT_EQ(tick(f), kSyncRefresh);

  // A worker without a detail state is refreshed on every tick.
  f.app.screens.back() = CapabilityScreen{"w_2", "billing", "https://api.test", 0};
  // With no detail state there is no fetched_at to hold the interval back.
  EXPECT_EQ(tick(f), kSyncRefresh);
  EXPECT_EQ(tick(f), kSyncRefresh);
}

TEST(TickTest, RunLogsRefreshStartsAfterTheFirstResult) {
  TickFixture f;
  f.app.screens.emplace_back(RunLogsScreen{run("w_1", "r_1", "a"), "", std::nullopt, 0, true});
  EXPECT_EQ(tick(f), kNothing);  // the opening load is outstanding
  // After the first logs arrive, the next tick reloads them for the screen's worker and run, then
  // every two seconds.
  apply_task_result(f.app, tasks::RunLogsLoaded{"r_1", records::GetRunLogsResponse{"x"}});
  f.app.task_queue.clear();
  handle_tick(f.app);
  ASSERT_EQ(f.app.task_queue.size(), 1u);
  const auto& load = std::get<tasks::LoadRunLogs>(f.app.task_queue[0]);
  EXPECT_EQ(load.worker_id, "w_1");
  EXPECT_EQ(load.run_id, "r_1");
  f.clock.advance(1900ms);
  EXPECT_EQ(tick(f), kNothing);
  f.clock.advance(100ms);
  EXPECT_EQ(tick(f), (std::vector<Kind>{Kind::LoadRunLogs}));
}

TEST(TickTest, NothingWhileAPopupIsOpen) {
  TickFixture f;
  worker_screen(f.app).focus = WorkersFocus::Detail;
  // A popup stops all tick work, the health sweep included.
  f.app.popup = HelpPopup{};
  EXPECT_EQ(tick(f), kNothing);
  EXPECT_FALSE(f.app.worker_data.health_checked_at);
  f.app.screens.emplace_back(CapabilityScreen{"w_1", "orders", "https://api.test", 0});
  EXPECT_EQ(tick(f), kNothing);
  f.app.popup.reset();
  // With the popup closed, the capability screen on top refreshes its worker again.
  EXPECT_EQ(tick(f), kSyncRefresh);
}

}  // namespace
}  // namespace brv::workers_ui::app::tick_test
