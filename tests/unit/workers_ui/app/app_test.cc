/*
 * Tests of the terminal UI state that new_tui_app builds on a fake clock. They cover the starting
 * screen and its queued load, how the NO_COLOR variable turns color off, the size and order of the
 * activity log, how an action outcome is applied to the app, and how status messages are set. Each
 * test builds a fresh AppFixture, so the single LoadWorkers task queued at start is still in the
 * queue unless load_workers has cleared it.
 */
#include "workers_ui/app/app.h"

#include <gtest/gtest.h>

#include "unit/workers_ui/app/app_fixture.h"

namespace brv::workers_ui::app {
namespace {

using namespace std::chrono_literals;
using testing::AppFixture;

// A fresh app has one worker screen that is still loading, with the list focused, the first row
// selected and no filter. It has exactly one LoadWorkers task waiting and no status, popup or log
// entries yet.
TEST(TuiAppTest, StartsOnTheLoadingWorkerScreenWithOneWorkerLoad) {
  AppFixture f;
  ASSERT_EQ(f.app.screens.size(), 1u);
  const WorkersScreen& screen = worker_screen(f.app);
  EXPECT_TRUE(screen.loading);
  EXPECT_EQ(screen.focus, WorkersFocus::List);
  EXPECT_EQ(screen.selected, 0u);
  EXPECT_FALSE(screen.filter);
  EXPECT_EQ(f.app.base_url, "https://api.test");
  ASSERT_EQ(f.app.task_queue.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<tasks::LoadWorkers>(f.app.task_queue[0]));
  EXPECT_FALSE(f.app.status);
  EXPECT_FALSE(f.app.popup);
  EXPECT_TRUE(f.app.activity_log.empty());
  EXPECT_FALSE(f.app.no_color);
}

TEST(TuiAppTest, NoColorWhenSetToAnyValidUnicodeValue) {
  struct Case {
    std::optional<std::string> value;
    bool no_color;
  };
  // An unset variable leaves color on, and any set value turns it off, even an empty one or "0".
  // The test's name ties the last case's false to its bytes not being valid Unicode.
  const Case cases[] = {
      {std::nullopt, false}, {"", true}, {"1", true}, {"0", true}, {"ja\u00e4", true}, {"\xff\xfe", false},
  };
  platform::FakeClock clock;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.value_or("<unset>"));
    // Each case gets a new env, so a value set for one case cannot leak into the next.
    config::MapEnv env;
    if (c.value) env.set("NO_COLOR", *c.value);
    EXPECT_EQ(new_tui_app("https://api.test", env, clock).no_color, c.no_color);
  }
}

// 101 entries are pushed one second apart, and the log keeps only 100 with the newest at the
// front. So "task 1" drops off the back, and the extra push below drops "task 2", leaving "task 3"
// last.
TEST(TuiAppTest, ActivityLogKeepsTheNewestHundredNewestFirst) {
  AppFixture f;
  for (int i = 1; i <= 101; ++i) {
    // Advancing before each push gives every entry a distinct time, so front().at equal to
    // steady_now() shows the newest entry sits at the front.
    f.clock.advance(1s);
    push_activity_entry(f.app, "task " + std::to_string(i), "GET", std::nullopt, 200, 5ms);
  }
  ASSERT_EQ(f.app.activity_log.size(), 100u);
  EXPECT_EQ(f.app.activity_log.front().label, "task 101");
  EXPECT_EQ(f.app.activity_log.front().at, f.clock.steady_now());
  EXPECT_EQ(f.app.activity_log.front().duration, 5ms);
  EXPECT_EQ(f.app.activity_log.back().label, "task 2");  // "task 1" was pushed out

  // An entry with an error text and status 0 is logged in the same way and also counts toward the
  // cap.
  push_activity_entry(f.app, "failed", "POST", std::string("boom"), 0, 1ms);
  EXPECT_EQ(f.app.activity_log.front().error, "boom");
  EXPECT_EQ(f.app.activity_log.front().method, "POST");
  EXPECT_EQ(f.app.activity_log.back().label, "task 3");
}

// apply_action_outcome appends its tasks behind those already queued and replaces the popup and
// the status. It pops a screen only while more than one screen remains.
TEST(TuiAppTest, OutcomeAppliesInOrderAndNeverPopsTheLastScreen) {
  AppFixture f;
  f.app.screens.emplace_back(CapabilityScreen{"w", "orders", "https://api.test", 0});
  f.app.popup = HelpPopup{};
  ActionOutcome outcome;
  outcome.tasks.emplace_back(tasks::LoadSecrets{"w"});
  outcome.popup = ErrorPopup{"bad", std::nullopt};
  outcome.status = make_status_message(StatusKind::Warning, "careful", f.clock.steady_now());
  // This pop removes the CapabilityScreen pushed above and leaves the worker screen.
  outcome.pop_screen = true;
  apply_action_outcome(f.app, outcome);
  ASSERT_EQ(f.app.task_queue.size(), 2u);  // after the LoadWorkers of the start
  EXPECT_TRUE(std::holds_alternative<tasks::LoadSecrets>(f.app.task_queue[1]));
  EXPECT_TRUE(std::holds_alternative<ErrorPopup>(*f.app.popup));
  EXPECT_EQ(f.app.status->text, "careful");
  EXPECT_EQ(f.app.screens.size(), 1u);
  EXPECT_FALSE(f.app.should_quit);

  ActionOutcome pop_and_quit;
  pop_and_quit.pop_screen = true;
  pop_and_quit.quit = true;
  // With only the worker screen left, the pop is ignored while quit is still applied.
  apply_action_outcome(f.app, pop_and_quit);
  EXPECT_EQ(f.app.screens.size(), 1u);
  EXPECT_TRUE(f.app.should_quit);
  EXPECT_TRUE(f.app.popup);  // an outcome without a popup leaves the open one
  EXPECT_EQ(f.app.status->text, "careful");
}

// set_status_message keeps only the first line of multi-line text and stamps it with the fake
// clock's current time. set_status_text sets the text and kind the same way.
TEST(TuiAppTest, StatusSettersMakeOneLineAtNow) {
  AppFixture f;
  f.clock.advance(7s);
  set_status_message(f.app, StatusKind::Error, "Trigger failed:\n  <html>");
  EXPECT_EQ(f.app.status->text, "Trigger failed:");
  EXPECT_EQ(f.app.status->kind, StatusKind::Error);
  EXPECT_EQ(f.app.status->set_at, f.clock.steady_now());
  set_status_text(f.app, StatusKind::Success, "Copied");
  EXPECT_EQ(f.app.status->text, "Copied");
  EXPECT_EQ(f.app.status->kind, StatusKind::Success);
}

}  // namespace
}  // namespace brv::workers_ui::app
