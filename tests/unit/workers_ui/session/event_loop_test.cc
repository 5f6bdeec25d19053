/*
 * Checks run_tui_loop, which alternates drawing the app, handing queued tasks to an event source
 * and waiting for one event to apply. ScriptedEvents plays back a fixed list of events and writes
 * "start" and "wait" to a shared trail, and the fixture's draw and key hooks add "draw" and "key",
 * so each test can compare the exact order of the loop's steps. The q key sets should_quit, which
 * ends the loop. The tests also cover status expiry, activity entries for labelled tasks, the
 * changed flag passed to each draw, the end of input and a failed draw.
 */
#include "workers_ui/session/event_loop.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "config/env.h"
#include "platform/clock.h"
#include "workers_ui/app/status.h"
#include "workers_ui/tasks/task_key.h"

namespace brv::workers_ui::session {
namespace {

using namespace std::chrono_literals;

// A scripted event source: each next() runs the next step, which may move
// the clock, and returns its event. Records what the loop did around it.
class ScriptedEvents final : public TuiEventSource {
public:
  using Step = std::function<TuiEvent()>;

  // trail_ is declared before events_ in the fixture, so the referenced vector exists when this is
  // built.
  explicit ScriptedEvents(std::vector<std::string>& trail) : trail_(trail) {}

  // A step is a function so it can move the clock or change the app just before its event is
  // returned.
  void then(Step step) { steps_.push_back(std::move(step)); }
  void then(TuiEvent event) {
    // mutable lets the stored event be moved out, since each step runs only once.
    steps_.push_back([event]() mutable { return std::move(event); });
  }

  bool start(tasks::TuiTask task) override {
    // A task without a label shows as "-"; every start reports success.
    trail_.push_back("start " + std::string(tasks::tui_task_label(task).value_or("-")));
    started.push_back(std::move(task));
    return true;
  }
  TuiEvent next() override {
    trail_.push_back("wait");
    // Waiting after the last step means the loop missed its quit; ending the input stops it
    // instead of failing more.
    if (steps_.empty()) {
      ADD_FAILURE() << "the loop waited after the script ended";
      return InputEnded{};
    }
    Step step = std::move(steps_.front());
    steps_.pop_front();
    return step();
  }

  // Every task handed over, in the order started.
  std::vector<tasks::TuiTask> started;

private:
  std::vector<std::string>& trail_;
  std::deque<Step> steps_;
};

platform::Key char_key(char32_t ch) {
  platform::Key key = platform::Key::of(platform::KeyCode::Char);
  key.ch = ch;
  return key;
}

class TuiLoopTest : public ::testing::Test {
protected:
  // new_tui_app queues a load of the worker list, which shows in the trail as "start Load
  // workers".
  TuiLoopTest() : app_(app::new_tui_app("https://api.test", env_, clock_)), events_(trail_) {
    // The draw hook fails with draw_error_ when a test sets it.
    hooks_.draw = [this](app::TuiApp&, bool) -> Status {
      trail_.push_back("draw");
      if (draw_error_) return *draw_error_;
      return {};
    };
    hooks_.handle_key = [this](app::TuiApp& app, const platform::Key& key) {
      trail_.push_back("key");
      if (key.ch == U'q') app.should_quit = true;
    };
  }

  Status run() { return run_tui_loop(app_, events_, hooks_); }

  platform::FakeClock clock_;
  config::MapEnv env_;
  app::TuiApp app_;
  std::vector<std::string> trail_;
  ScriptedEvents events_;
  TuiLoopHooks hooks_;
  std::optional<CliError> draw_error_;
};

TEST_F(TuiLoopTest, DrawsBeforeStartingTheQueuedTasksAndWaitsOncePerTurn) {
  events_.then(Tick{});
  events_.then(char_key(U'q'));
  ASSERT_TRUE(run());
  // The first turn draws, starts the list load and waits for the tick; the next draws and waits
  // for q, which the key hook turns into a quit, and the loop ends without drawing again.
  EXPECT_EQ(trail_, (std::vector<std::string>{"draw", "start Load workers", "wait", "draw", "wait", "key"}));
  EXPECT_TRUE(app_.task_queue.empty());
  EXPECT_EQ(app_.tick_count, 1u);
}

TEST_F(TuiLoopTest, EveryQueuedTaskIsHandedOnInQueueOrder) {
  // The two triggers come after the load queued by new_tui_app, so three tasks start in queue
  // order.
  app_.task_queue.push_back(tasks::Trigger{});
  app_.task_queue.push_back(tasks::Trigger{});
  events_.then(char_key(U'q'));
  ASSERT_TRUE(run());
  ASSERT_EQ(events_.started.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<tasks::LoadWorkers>(events_.started[0]));
  EXPECT_TRUE(std::holds_alternative<tasks::Trigger>(events_.started[2]));
}

TEST_F(TuiLoopTest, TheStatusMessageGoesAtTheFirstTurnThreeWholeSecondsAfterItWasSet) {
  app::set_status_text(app_, app::StatusKind::Success, "Saved");
  std::vector<bool> shown;  // at each draw
  hooks_.draw = [&](app::TuiApp& app, bool) -> Status {
    shown.push_back(app.status.has_value());
    return {};
  };
  // After 2999 ms the status is still shown; the last millisecond makes three whole seconds, and
  // the third draw no longer has it.
  events_.then([&]() -> TuiEvent { clock_.advance(2999ms); return Tick{}; });
  events_.then([&]() -> TuiEvent { clock_.advance(1ms); return Tick{}; });
  events_.then(char_key(U'q'));
  ASSERT_TRUE(run());
  EXPECT_EQ(shown, (std::vector<bool>{true, true, false}));
}

TEST_F(TuiLoopTest, AFinishedLabelledTaskLeavesAnActivityEntryThenItsResult) {
  // ok has a key and ends as status 200; failed carries 503 and its message; unlabelled has no
  // label and leaves no activity entry.
  tasks::TuiTaskCompletion ok{tasks::tui_task_key(tasks::LoadWorkers{}), tasks::WorkersLoaded{records::ListWorkersResponse{}},
                              std::string("Load workers"), 42ms, "POST"};
  tasks::TuiTaskCompletion failed{std::nullopt,
                                  tasks::WorkersLoaded{tasks::TuiErrorText{"Failed to list workers", std::nullopt, 503,
                                                                           error::TuiErrorKind::Api}},
                                  std::string("Load workers"), 7ms, "POST"};
  tasks::TuiTaskCompletion unlabelled{std::nullopt, tasks::SyncHealthLoaded{"wrk_1", std::string("healthy"), 0},
                                      std::nullopt, 1ms, "POST"};
  events_.then(ok);
  events_.then(failed);
  events_.then(unlabelled);
  events_.then(char_key(U'q'));
  ASSERT_TRUE(run());
  ASSERT_EQ(app_.activity_log.size(), 2u);
  // New entries go to the front, so the failure is first.
  const app::ActivityEntry& newest = app_.activity_log.front();
  EXPECT_EQ(newest.status, 503);
  EXPECT_EQ(newest.error, "Failed to list workers");
  const app::ActivityEntry& oldest = app_.activity_log.back();
  EXPECT_EQ(oldest.label, "Load workers");
  EXPECT_EQ(oldest.method, "POST");
  EXPECT_EQ(oldest.status, 200);
  EXPECT_EQ(oldest.error, std::nullopt);
  EXPECT_EQ(oldest.duration, 42ms);
  // The result reached the state: the failed load opened the error popup.
  EXPECT_TRUE(app_.popup.has_value());
}

TEST_F(TuiLoopTest, EachFrameSaysWhetherTheStateMayShowDifferently) {
  std::vector<bool> changed;  // at each draw
  hooks_.draw = [&](app::TuiApp&, bool c) -> Status {
    changed.push_back(c);
    return {};
  };
  records::ListWorkersResponse listed;
  listed.workers.resize(2);
  listed.workers[0].worker_id = "wrk_0";
  listed.workers[1].worker_id = "wrk_1";
  auto health = [](std::string id, std::optional<std::string> word, std::uint64_t hint) -> TuiEvent {
    return tasks::TuiTaskCompletion{std::nullopt, tasks::SyncHealthLoaded{std::move(id), std::move(word), hint},
                                    std::nullopt, 1ms, "GET"};
  };
  events_.then(Tick{});  // a tick alone
  events_.then(tasks::TuiTaskCompletion{std::nullopt, tasks::WorkersLoaded{listed}, std::nullopt, 1ms, "POST"});
  events_.then(health("wrk_0", std::nullopt, 0));            // the first word of a row
  events_.then(health("wrk_0", std::nullopt, 0));            // the same word again
  events_.then(health("wrk_1", std::nullopt, 0));            // a first word, its row found by ID
  events_.then(health("wrk_1", std::string("error"), 1));    // another word
  events_.then(health("wrk_9", std::string("error"), 1));    // a worker no longer listed
  events_.then([&]() -> TuiEvent {                           // a key that sets the status
    app::set_status_text(app_, app::StatusKind::Success, "Saved");
    return char_key(U'x');
  });
  events_.then(Tick{});
  events_.then([&]() -> TuiEvent {  // the status expires at the next turn
    clock_.advance(3s);
    return Tick{};
  });
  events_.then(Tick{});
  events_.then(char_key(U'q'));
  ASSERT_TRUE(run());
  // The first draw is marked changed; after that a bare tick, a repeated health word and a word
  // for an unlisted worker give false, while a list load, a new word, a status set and a status
  // expiring give true.
  EXPECT_EQ(changed,
            (std::vector<bool>{true, false, true, true, false, true, true, false, true, false, true, false}));
}

// Once a frame has said which worker rows it shows, a health word on any
// other row leaves the frame as it stands.
TEST_F(TuiLoopTest, AHealthWordOnARowNotShownLeavesTheFrame) {
  std::vector<bool> changed;  // at each draw
  hooks_.draw = [&](app::TuiApp& app, bool c) -> Status {
    changed.push_back(c);
    // Once rows exist, the draw reports that only row 1 is on screen.
    if (!app.worker_data.rows.empty()) app.worker_data.rows_shown = std::vector<std::size_t>{1};
    return {};
  };
  records::ListWorkersResponse listed;
  listed.workers.resize(3);
  for (std::size_t i = 0; i < 3; ++i) listed.workers[i].worker_id = "wrk_" + std::to_string(i);
  auto health = [](std::string id, std::uint64_t hint) -> TuiEvent {
    return tasks::TuiTaskCompletion{std::nullopt, tasks::SyncHealthLoaded{std::move(id), std::string("error"), hint},
                                    std::nullopt, 1ms, "GET"};
  };
  events_.then(tasks::TuiTaskCompletion{std::nullopt, tasks::WorkersLoaded{listed}, std::nullopt, 1ms, "POST"});
  events_.then(health("wrk_0", 0));  // not shown
  events_.then(health("wrk_1", 1));  // shown
  events_.then(health("wrk_2", 0));  // not shown, found by ID
  events_.then(char_key(U'q'));
  ASSERT_TRUE(run());
  // The first draw and the list load are changed; the words for rows 0 and 2 are not, and the one
  // for row 1 is.
  EXPECT_EQ(changed, (std::vector<bool>{true, true, false, true, false}));
  // Every word was applied all the same.
  for (const app::WorkerRow& row : app_.worker_data.rows) EXPECT_EQ(row.health, std::optional<std::string>("error"));
}

TEST_F(TuiLoopTest, TheEndOfTheInputQuits) {
  events_.then(Tick{});
  events_.then(InputEnded{});
  ASSERT_TRUE(run());
  EXPECT_TRUE(app_.should_quit);
  // The loop ends on its wait, with no further draw.
  EXPECT_EQ(trail_.back(), "wait");
}

TEST_F(TuiLoopTest, AFailedDrawEndsTheLoopWithTheDrawFrameError) {
  // The loop's error says "draw frame" and keeps the hook's error as its source, with the errno
  // cause under it.
  draw_error_ = CliError::io("Failed to write to the terminal", error::ErrorSource::from_errno(EIO));
  const Status result = run();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind(), CliError::Kind::Io);
  EXPECT_EQ(result.error().message(), "draw frame");
  ASSERT_NE(result.error().source(), nullptr);
  EXPECT_EQ(result.error().source()->text(), "Failed to write to the terminal");
  ASSERT_NE(result.error().source()->cause(), nullptr);
  // Nothing was started or waited for.
  EXPECT_EQ(trail_, (std::vector<std::string>{"draw"}));
}

}  // namespace
}  // namespace brv::workers_ui::session
