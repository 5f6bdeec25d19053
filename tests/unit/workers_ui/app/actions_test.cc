/*
 * Drives the workers UI with key presses through KeysFixture and checks how the app state changes.
 * Those changes are the selected rows, focus, tabs, the stack of screens, popups, the status line
 * and the kinds and fields of the tasks queued in app.task_queue. Most tests build state by
 * setting fixture fields directly, press keys, and compare the queue to an expected list of task
 * kinds, where kNothing means no work was queued. The copy tests add fake clipboard programs and a
 * pipe in place of the terminal, so both the program call and any bytes meant for the terminal can
 * be checked.
 */
#include "workers_ui/app/actions.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/clipboard.h"
#include "platform/unique_fd.h"
#include "support/fake_programs.h"
#include "workers_ui/app/sync_target.h"
#include "unit/workers_ui/app/key_fixture.h"

namespace brv::workers_ui::app {
namespace {

using platform::KeyCode;
using records::CapabilityType;
using testing::capability;
using testing::kinds;
using testing::KeysFixture;
using testing::run;
using testing::sync_status;
using testing::worker;
using Kind = tasks::TuiTaskKind;

// An empty list to compare against, for presses that must queue nothing.
const std::vector<Kind> kNothing;
// Moving to or focusing a worker with no detail queues these four loads, in this order.
const std::vector<Kind> kFirstLoads = {Kind::LoadCapabilities, Kind::LoadSyncStatus, Kind::LoadRuns,
                                       Kind::LoadSecrets};

// ---- Worker list -----------------------------------------------------------

TEST(ActionsTest, WorkerSelectionWrapsAround) {
  KeysFixture f;
  // Down from index 2 wrapping to 0, and 'k' from 0 wrapping back to 2, shows that the fixture's
  // list holds three workers.
  f.screen().selected = 2;
  f.press(KeyCode::Down);
  EXPECT_EQ(f.screen().selected, 0u);
  f.press('k');
  EXPECT_EQ(f.screen().selected, 2u);
}

TEST(ActionsTest, MovingToANewWorkerQueuesItsFirstLoadsInOrder) {
  KeysFixture f;
  // Moving to the second worker, which has no detail yet, queues its four loads. The first page of
  // runs is loaded without a cursor.
  f.press('j');
  EXPECT_EQ(kinds(f.app.task_queue), kFirstLoads);
  EXPECT_EQ(std::get<tasks::LoadCapabilities>(f.app.task_queue[0]).worker_id, "w_2");
  EXPECT_FALSE(std::get<tasks::LoadRuns>(f.app.task_queue[2]).cursor.has_value());
  f.app.task_queue.clear();
  // Returning to a worker whose detail is kept queues nothing, so details work as a cache across
  // selections.
  f.press('k');  // back to a worker whose detail exists
  EXPECT_EQ(kinds(f.app.task_queue), kNothing);
}

TEST(ActionsTest, NoMatchingWorkerMovesNothing) {
  KeysFixture f;
  // A filter that matches no worker leaves nothing to move between, so the selection stays at 0
  // and nothing loads.
  f.screen().filter = "zzz";
  f.press(KeyCode::Down);
  f.press(KeyCode::Up);
  EXPECT_EQ(f.screen().selected, 0u);
  EXPECT_EQ(kinds(f.app.task_queue), kNothing);
}

TEST(ActionsTest, SingleWorkerListDoesNotReload) {
  KeysFixture f;
  f.load_workers({worker("w_9", "solo")});
  // With one worker, Down wraps to the same worker, so no loads are queued for it.
  f.press(KeyCode::Down);
  EXPECT_EQ(f.screen().selected, 0u);
  EXPECT_EQ(kinds(f.app.task_queue), kNothing);
}

TEST(ActionsTest, EnterAndRightFocusTheDetailAndCreateIt) {
  for (KeyCode code : {KeyCode::Enter, KeyCode::Right}) {
    KeysFixture f;
    // Details are cleared first, so the keys must both move the focus and queue the loads that
    // create the detail.
    f.app.worker_data.details.clear();
    f.press(code);
    EXPECT_EQ(f.screen().focus, WorkersFocus::Detail);
    EXPECT_EQ(kinds(f.app.task_queue), kFirstLoads);
  }
}

TEST(ActionsTest, EscOnTheListRemovesAnAppliedFilterOnly) {
  KeysFixture f;
  // Esc on the list with no filter does nothing, and the only screen is never popped.
  f.press(KeyCode::Esc);
  EXPECT_EQ(f.app.screens.size(), 1u);
  f.screen().filter = "bill";
  f.screen().selected = 0;
  f.press(KeyCode::Esc);
  EXPECT_FALSE(f.screen().filter.has_value());
  EXPECT_EQ(f.screen().selected, 0u);
}

TEST(ActionsTest, RefreshOfTheListDropsEveryDetail) {
  KeysFixture f;
  // A stale error and a finished load are set first, so the press can be seen to reset both.
  worker_screen(f.app).load_error = "old";
  worker_screen(f.app).loading = false;
  f.press('r');
  EXPECT_TRUE(f.screen().loading);
  EXPECT_FALSE(f.screen().load_error.has_value());
  EXPECT_TRUE(f.app.worker_data.details.empty());
  // Only the worker list is reloaded. Details are then rebuilt as workers are selected.
  EXPECT_EQ(kinds(f.app.task_queue), std::vector<Kind>{Kind::LoadWorkers});
}

// ---- Detail pane -----------------------------------------------------------

TEST(ActionsTest, RefreshOfTheDetailKeepsStatusesAndRuns) {
  KeysFixture f;
  f.focus_detail({capability("sync", "orders")}, {sync_status("orders", CapabilityType::Sync)});
  f.orders().runs = Loaded<records::Run>{{run("w_1", "r_1", "a")}};
  // The clock moves 7 s so that fetched_at matching now shows it was set by this press, not left
  // from setup.
  f.clock.advance(std::chrono::seconds(7));
  f.press('r');
  // The detail's own refresh queues in a different order from kFirstLoads: capabilities and
  // secrets come first.
  EXPECT_EQ(kinds(f.app.task_queue),
            (std::vector<Kind>{Kind::LoadCapabilities, Kind::LoadSecrets, Kind::LoadSyncStatus, Kind::LoadRuns}));
  // Capabilities and secrets go back to NotLoaded. Sync statuses and runs stay loaded, so they
  // remain visible during the refresh.
  EXPECT_TRUE(std::holds_alternative<NotLoaded>(f.orders().capabilities));
  EXPECT_TRUE(std::holds_alternative<NotLoaded>(f.orders().secrets));
  EXPECT_NE(loaded_list(f.orders().sync_statuses), nullptr);
  EXPECT_NE(loaded_list(f.orders().runs), nullptr);
  EXPECT_EQ(f.orders().fetched_at, f.clock.steady_now());
}

TEST(ActionsTest, CapabilitySelectionWrapsAndStartsAtTheFirst) {
  KeysFixture f;
  f.focus_detail({capability("sync", "a"), capability("webhook", "b"), capability("tool", "c")}, {});
  // With no capability selected, either key starts at the first row. After that the keys wrap over
  // the three rows.
  f.orders().capability_table.selected.reset();
  f.press('k');
  EXPECT_EQ(f.orders().capability_table.selected, 0u);
  f.press('k');
  EXPECT_EQ(f.orders().capability_table.selected, 2u);
  f.press('j');
  EXPECT_EQ(f.orders().capability_table.selected, 0u);
  // An index past the end wraps like the last row would.
  f.orders().capability_table.selected = 7;  // past the end: Down starts again
  f.press('j');
  EXPECT_EQ(f.orders().capability_table.selected, 0u);
}

TEST(ActionsTest, DownOnTheLastRunLoadsTheOlderPageOnce) {
  KeysFixture f;
  f.runs_tab(5);
  f.orders().run_table.selected = 4;
  f.orders().runs_next_cursor = "cur_2";
  // Down on the last run with a next-page cursor queues the older page and keeps the selection,
  // waiting for the rows to arrive.
  f.press(KeyCode::Down);
  ASSERT_EQ(kinds(f.app.task_queue), std::vector<Kind>{Kind::LoadRuns});
  const auto& load = std::get<tasks::LoadRuns>(f.app.task_queue[0]);
  EXPECT_EQ(load.cursor, "cur_2");
  EXPECT_EQ(load.worker_id, "w_1");
  EXPECT_EQ(f.orders().run_table.selected, 4u);
  EXPECT_TRUE(f.orders().loading_older_runs);
  // While loading_older_runs is set, Down wraps to the top instead of queueing the same page
  // again.
  f.press(KeyCode::Down);  // before the answer
  EXPECT_EQ(f.orders().run_table.selected, 0u);
  EXPECT_EQ(f.app.task_queue.size(), 1u);
}

TEST(ActionsTest, RunSelectionWrapsWithoutACursorAndCountsFilteredRuns) {
  KeysFixture f;
  f.runs_tab(5);
  f.orders().run_table.selected = 4;
  f.press('j');
  EXPECT_EQ(f.orders().run_table.selected, 0u);
  f.press('k');
  EXPECT_EQ(f.orders().run_table.selected, 4u);
  // The filter is applied before the end is checked: with one run kept, index 0 is the last row,
  // so 'j' asks for the next page.
  f.orders().run_filter = "run-3";  // one run kept
  f.orders().run_table.selected = 0;
  f.orders().runs_next_cursor = "cur";
  f.press('j');
  EXPECT_EQ(kinds(f.app.task_queue), std::vector<Kind>{Kind::LoadRuns});
  f.orders().run_filter = "none";
  f.orders().run_table.selected = 0;
  // The earlier 'j' set the loading flag, which is cleared here so this press is not held back by
  // it.
  f.orders().loading_older_runs = false;
  f.app.task_queue.clear();
  f.press('j');
  // A filter that keeps no run leaves the selection at 0 and loads nothing, even though a cursor
  // exists.
  EXPECT_EQ(f.orders().run_table.selected, 0u);
  EXPECT_EQ(kinds(f.app.task_queue), kNothing);
}

TEST(ActionsTest, EnvScrollStopsAtItsEnds) {
  KeysFixture f;
  f.screen().focus = WorkersFocus::Detail;
  f.orders().tab = DetailTab::Env;
  f.press('k');
  EXPECT_EQ(f.orders().env_scroll, 0u);
  f.press('j');
  EXPECT_EQ(f.orders().env_scroll, 1u);
  // 'j' at kMaxScroll must not overflow, and 'k' at 0 must not wrap around.
  f.orders().env_scroll = kMaxScroll;
  f.press('j');
  EXPECT_EQ(f.orders().env_scroll, kMaxScroll);
}

TEST(ActionsTest, TabsMoveWithoutWrappingAndLeftLeavesTheDetail) {
  KeysFixture f;
  f.screen().focus = WorkersFocus::Detail;
  // Going through 'l' to Runs, then two Rights ending on Env, then two 'h' back to Overview, shows
  // that Env follows Runs and that Right on the last tab stays there.
  f.press('l');
  EXPECT_EQ(f.orders().tab, DetailTab::Runs);
  f.press(KeyCode::Right);
  f.press(KeyCode::Right);
  EXPECT_EQ(f.orders().tab, DetailTab::Env);
  f.press('h');
  f.press('h');
  EXPECT_EQ(f.orders().tab, DetailTab::Overview);
  EXPECT_EQ(f.screen().focus, WorkersFocus::Detail);
  // Left on the first tab leaves the detail. A second Left on the list changes nothing.
  f.press(KeyCode::Left);
  EXPECT_EQ(f.screen().focus, WorkersFocus::List);
  f.press(KeyCode::Left);
  EXPECT_EQ(f.screen().focus, WorkersFocus::List);
  EXPECT_EQ(kinds(f.app.task_queue), kNothing);
}

TEST(ActionsTest, EscInTheDetailClearsTheRunFilterBeforeLeaving) {
  KeysFixture f;
  f.runs_tab(3);
  f.orders().run_filter = "run";
  f.orders().run_table.selected = 2;
  // The first Esc only clears the filter and resets the run selection to 0. The second one leaves
  // the detail.
  f.press(KeyCode::Esc);
  EXPECT_FALSE(f.orders().run_filter.has_value());
  EXPECT_EQ(f.orders().run_table.selected, 0u);
  EXPECT_EQ(f.screen().focus, WorkersFocus::Detail);
  f.press(KeyCode::Esc);
  EXPECT_EQ(f.screen().focus, WorkersFocus::List);
}

TEST(ActionsTest, SlashFiltersRunsOnlyOnTheRunsTab) {
  KeysFixture f;
  f.screen().focus = WorkersFocus::Detail;
  // '/' on the Overview tab neither starts editing nor creates an empty filter.
  f.press('/');
  EXPECT_FALSE(f.orders().run_filter_editing);
  EXPECT_FALSE(f.orders().run_filter.has_value());
  f.orders().tab = DetailTab::Runs;
  f.orders().run_filter = "ab";
  // Editing starts from the current filter text, not from an empty one.
  f.press('/');
  EXPECT_TRUE(f.orders().run_filter_editing);
  EXPECT_EQ(f.orders().run_filter, "ab");
}

TEST(ActionsTest, ViewRunsShowsTheCapabilitysRunsWithoutLoading) {
  KeysFixture f;
  f.focus_detail({capability("sync", "orders"), capability("sync", "items")}, {});
  f.orders().capability_table.selected.reset();
  // With no capability selected, 'v' stays on the Overview tab.
  f.press('v');
  EXPECT_EQ(f.orders().tab, DetailTab::Overview);
  f.orders().capability_table.selected = 1;
  f.orders().run_filter = "old";
  f.orders().run_table.selected = 3;
  // 'v' replaces the old run filter with the selected capability's key ("items", index 1) and
  // resets the run selection. It only filters runs already loaded, so nothing is queued.
  f.press('v');
  EXPECT_EQ(f.orders().tab, DetailTab::Runs);
  EXPECT_EQ(f.orders().run_filter, "items");
  EXPECT_FALSE(f.orders().run_filter_editing);
  EXPECT_EQ(f.orders().run_table.selected, 0u);
  EXPECT_EQ(kinds(f.app.task_queue), kNothing);
}

// ---- Capability and run-logs screens ---------------------------------------

TEST(ActionsTest, EnterOnACapabilityOpensItsScreenAndEscReturns) {
  KeysFixture f;
  f.focus_detail({capability("webhook", "hook")}, {});
  // The new CapabilityScreen records the worker, the capability key and the base URL, and opening
  // it loads nothing.
  f.press(KeyCode::Enter);
  ASSERT_EQ(f.app.screens.size(), 2u);
  const auto& screen = std::get<CapabilityScreen>(f.app.screens.back());
  EXPECT_EQ(screen.worker_id, "w_1");
  EXPECT_EQ(screen.capability_key, "hook");
  EXPECT_EQ(screen.base_url, "https://api.test");
  EXPECT_EQ(kinds(f.app.task_queue), kNothing);
  // These keys are ignored on this screen, and Enter does not stack a second capability screen.
  for (char c : {'l', 'h', '/', 'v'}) f.press(c);  // no effect here
  f.press(KeyCode::Enter);
  EXPECT_EQ(f.app.screens.size(), 2u);
  f.press('j');
  f.press('j');
  // Two 'j' and one 'k' leave the scroll at 1.
  f.press('k');
  EXPECT_EQ(std::get<CapabilityScreen>(f.app.screens.back()).scroll, 1u);
  f.press('r');
  // Refreshing this screen queues its own three loads, in an order different from the detail's.
  EXPECT_EQ(kinds(f.app.task_queue), (std::vector<Kind>{Kind::LoadSyncStatus, Kind::LoadRuns, Kind::LoadCapabilities}));
  f.press(KeyCode::Esc);
  EXPECT_EQ(f.app.screens.size(), 1u);
  // Esc pops back to the worker screen with the detail still focused.
  EXPECT_EQ(f.screen().focus, WorkersFocus::Detail);
}

TEST(ActionsTest, EnterOnARunOpensItsLogsAndEscReturnsToTheSameRun) {
  KeysFixture f;
  f.runs_tab(3);
  f.orders().run_table.selected = 1;
  // Selected index 1 is the second of the three runs, r_2, whose logs screen starts empty and
  // loading.
  f.press(KeyCode::Enter);
  ASSERT_EQ(f.app.screens.size(), 2u);
  const auto& logs = std::get<RunLogsScreen>(f.app.screens.back());
  EXPECT_EQ(logs.run.run_id, "r_2");
  EXPECT_TRUE(logs.loading);
  EXPECT_TRUE(logs.logs.empty());
  ASSERT_EQ(kinds(f.app.task_queue), std::vector<Kind>{Kind::LoadRunLogs});
  EXPECT_EQ(std::get<tasks::LoadRunLogs>(f.app.task_queue[0]).run_id, "r_2");
  EXPECT_EQ(std::get<tasks::LoadRunLogs>(f.app.task_queue[0]).worker_id, "w_1");
  f.press('r');  // the tick refreshes this screen
  // 'r' here queues no second LoadRunLogs beside the one already waiting.
  EXPECT_EQ(f.app.task_queue.size(), 1u);
  f.press(KeyCode::Esc);
  EXPECT_EQ(f.app.screens.size(), 1u);
  EXPECT_EQ(f.orders().tab, DetailTab::Runs);
  // Closing the logs returns to the Runs tab with the same run still selected.
  EXPECT_EQ(f.orders().run_table.selected, 1u);
}

TEST(ActionsTest, RunLogsScrollByThreeBetweenZeroAnd65535) {
  KeysFixture f;
  // A logs screen pushed directly with scroll 0 and not loading.
  f.app.screens.emplace_back(RunLogsScreen{run("w_1", "r_1", "a"), "log", std::nullopt, 0, false});
  auto scroll = [&] { return std::get<RunLogsScreen>(f.app.screens.back()).scroll; };
  // Up at 0 stays at 0 instead of wrapping. Each step is three lines.
  f.press(KeyCode::Up);
  EXPECT_EQ(scroll(), 0u);
  f.press(KeyCode::Down);
  EXPECT_EQ(scroll(), 3u);
  f.press('k');
  EXPECT_EQ(scroll(), 0u);
  // 65534 + 3 would pass the limit, so the scroll stops at kMaxScroll.
  std::get<RunLogsScreen>(f.app.screens.back()).scroll = 65534;
  f.press('j');
  EXPECT_EQ(scroll(), kMaxScroll);
  f.press('j');
  EXPECT_EQ(scroll(), kMaxScroll);
}

// ---- Trigger, pause and resume ---------------------------------------------

TEST(ActionsTest, TriggerAndPauseWarnOnUnsuitableCapabilities) {
  struct Case {
    const char* tag;
    bool with_status;
    char key;
    const char* warning;  // null: a confirmation opens
  };
  // Trigger ('t') needs a sync status and refuses a webhook. Pause ('p') needs the sync tag and a
  // status, so an ai_connector is refused there. With a null warning, a confirmation popup opens
  // instead.
  const Case cases[] = {
      {"webhook", true, 't', "Only available for syncable capabilities"},
      {"sync", false, 't', "Only available for syncable capabilities"},
      {"ai_connector", true, 't', nullptr},
      {"sync", true, 't', nullptr},
      {"ai_connector", true, 'p', "Only available for sync capabilities"},
      {"webhook", true, 'p', "Only available for sync capabilities"},
      {"sync", false, 'p', "Only available for sync capabilities"},
      {"sync", true, 'p', nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " " + c.key);
    KeysFixture f;
    // Every tag except ai_connector gets a status of the Sync kind, so a webhook is refused even
    // with a matching status.
    const CapabilityType type = std::string(c.tag) == "ai_connector" ? CapabilityType::AiConnector
                                                                     : CapabilityType::Sync;
    std::vector<records::SyncTaskStatus> statuses;
    if (c.with_status) statuses.push_back(sync_status("cap", type));
    f.focus_detail({capability(c.tag, "cap")}, statuses);
    f.press(c.key);
    if (c.warning != nullptr) {
      ASSERT_TRUE(f.app.status.has_value());
      EXPECT_EQ(f.app.status->text, c.warning);
      EXPECT_EQ(f.app.status->kind, StatusKind::Warning);
      EXPECT_FALSE(f.app.popup.has_value());
    } else {
      EXPECT_FALSE(f.app.status.has_value());
      ASSERT_TRUE(f.app.popup.has_value());
    }
    // Neither a warning nor a confirmation queues work. Tasks are queued only after confirming.
    EXPECT_EQ(kinds(f.app.task_queue), kNothing);
  }
}

TEST(ActionsTest, TriggerConfirmationHoldsTheTarget) {
  KeysFixture f;
  f.focus_detail({capability("ai_connector", "bot")}, {sync_status("bot", CapabilityType::AiConnector)});
  f.press('t');
  // The popup carries the whole target, so confirming it needs no further lookup of the selection.
  const auto& popup = std::get<ConfirmTriggerPopup>(*f.app.popup);
  EXPECT_EQ(popup.task.kind, CapabilityType::AiConnector);
  EXPECT_EQ(popup.task.worker_id, "w_1");
  EXPECT_EQ(popup.task.capability_key, "bot");
}

TEST(ActionsTest, DisabledSyncIsOfferedForResuming) {
  KeysFixture f;
  f.focus_detail({capability("sync", "orders")}, {sync_status("orders", CapabilityType::Sync, /*disabled=*/true)});
  f.press('p');
  // A disabled sync makes 'p' offer to resume (pause false), and 'y' queues that same choice.
  EXPECT_FALSE(std::get<ConfirmPauseResumePopup>(*f.app.popup).task.pause);
  f.press('y');
  ASSERT_EQ(kinds(f.app.task_queue), std::vector<Kind>{Kind::PauseResume});
  const auto& task = std::get<tasks::PauseResume>(f.app.task_queue[0]);
  EXPECT_FALSE(task.pause);
  EXPECT_EQ(task.kind, CapabilityType::Sync);
  EXPECT_EQ(task.capability_key, "orders");
}

TEST(ActionsTest, TriggerDoesNothingWithoutATarget) {
  KeysFixture f;
  f.focus_detail({capability("sync", "orders")}, {sync_status("orders", CapabilityType::Sync)});
  // With no capability at the selected index, 't' does nothing and shows no warning.
  f.orders().capability_table.selected = 3;  // past the end
  f.press('t');
  f.orders().capability_table.selected = 0;
  // On the Runs tab, 'p' has no capability target either.
  f.orders().tab = DetailTab::Runs;
  f.press('p');
  EXPECT_FALSE(f.app.status.has_value());
  EXPECT_FALSE(f.app.popup.has_value());
}

TEST(ActionsTest, CapabilityScreenTargetsItsOwnCapability) {
  KeysFixture f;
  f.focus_detail({capability("webhook", "hook"), capability("sync", "orders")},
                 {sync_status("orders", CapabilityType::Sync)});
  // The pushed screen names "orders", so 'p' acts on it rather than on the detail's table
  // selection.
  f.app.screens.emplace_back(CapabilityScreen{"w_1", "orders", "https://api.test", 0});
  f.press('p');
  const auto& popup = std::get<ConfirmPauseResumePopup>(*f.app.popup);
  EXPECT_TRUE(popup.task.pause);
  EXPECT_EQ(popup.task.capability_key, "orders");
  f.app.popup.reset();
  // A key that no longer matches any capability gives the same warning as an unsuitable
  // capability.
  std::get<CapabilityScreen>(f.app.screens.back()).capability_key = "gone";
  f.press('t');
  EXPECT_EQ(f.app.status->text, "Only available for syncable capabilities");
}

TEST(ActionsTest, SyncStatusMatchesOnKeyAndKind) {
  const std::vector<records::SyncTaskStatus> statuses = {sync_status("a", CapabilityType::AiConnector),
                                                         sync_status("a", CapabilityType::Sync)};
  // When the kind is given, the key and the kind must both match. With nullopt, the first entry
  // with the key is returned. An absent key gives nullptr.
  EXPECT_EQ(find_sync_status(statuses, "a", CapabilityType::Sync), &statuses[1]);
  EXPECT_EQ(find_sync_status(statuses, "a", std::nullopt), &statuses[0]);
  EXPECT_EQ(find_sync_status(statuses, "b", std::nullopt), nullptr);
  // The capitalised tag "Sync" maps to no kind.
  EXPECT_EQ(sync_kind_of_tag("Sync"), std::nullopt);
}

// ---- Copying run logs ------------------------------------------------------

struct CopyFixture : KeysFixture {
  // Fake programs are found through bin_dir, which the clipboard setup uses as its search path.
  // Only the programs a test adds exist there.
  brv::testing::FakePrograms programs;
  int pipe_fds[2] = {-1, -1};

  CopyFixture() {
    // The write end of the pipe is handed to the clipboard setup, so terminal bytes can be read
    // back from the read end.
    EXPECT_EQ(::pipe(pipe_fds), 0);
    app.clipboard = platform::ClipboardSetup{programs.bin_dir().string(), std::nullopt, ":0", pipe_fds[1],
                                             std::chrono::milliseconds(3000)};
  }
  ~CopyFixture() {
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
  }

  void show_logs(std::string logs) {
    app.screens.emplace_back(RunLogsScreen{run("w_1", "r_1", "a"), std::move(logs), std::nullopt, 0, false});
  }
  // The write end is closed first so that the read loop gets end-of-file instead of blocking. It
  // is set to -1 so the destructor does not close a descriptor number that may have been reused.
  std::string terminal_bytes() {
    ::close(pipe_fds[1]);
    pipe_fds[1] = -1;
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = ::read(pipe_fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    return out;
  }
};

TEST(ActionsTest, CopyWithoutLogsHasNothingToCopy) {
  CopyFixture f;
  f.programs.add("xclip");
  f.show_logs("");
  // Empty logs stop the copy before any program runs.
  f.press('c');
  EXPECT_EQ(f.app.status->text, "Nothing to copy");
  EXPECT_EQ(f.app.status->kind, StatusKind::Warning);
  EXPECT_TRUE(f.programs.calls("xclip").empty());
}

TEST(ActionsTest, CopyHandsTheLogsToXclip) {
  CopyFixture f;
  f.programs.add("xclip");
  // Tabs, a carriage return, a multi-byte character and escape sequences must reach the program's
  // standard input unchanged.
  const std::string logs = "line 1\n\tline 2 \xe2\x9c\x94\r\n\x1b[31mred\x1b[0m\n";
  f.show_logs(logs);
  f.press('c');
  const auto calls = f.programs.calls("xclip");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].stdin_text, logs);
  EXPECT_EQ(calls[0].argv, (std::vector<std::string>{"-selection", "clipboard"}));
  EXPECT_EQ(f.app.status->text, "Copied to clipboard");
  EXPECT_EQ(f.app.status->kind, StatusKind::Success);
  EXPECT_EQ(std::get<RunLogsScreen>(f.app.screens.back()).logs, logs);
  // Once a clipboard program succeeds, nothing is written toward the terminal.
  EXPECT_EQ(f.terminal_bytes(), "");
}

TEST(ActionsTest, CopyAfterAFailedLoadCopiesTheFailureText) {
  CopyFixture f;
  f.programs.add("xclip");
  f.show_logs("");
  f.app.task_queue.clear();
  // A failed load leaves its failure text on the screen, and copying takes that text with the
  // prefix "Failed to load logs: ".
  apply_task_result(f.app, tasks::RunLogsLoaded{"r_1", testing::failure("boom")});
  f.press('c');
  const auto calls = f.programs.calls("xclip");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].stdin_text, "Failed to load logs: boom");
}

TEST(ActionsTest, FailingClipboardProgramSetsCopyFailed) {
  CopyFixture f;
  // The fake program exits with 1. The status becomes an Error holding the clipboard message, and
  // the logs are kept.
  f.programs.add("xclip", brv::testing::FakeBehavior().exits(1));
  f.show_logs("logs");
  f.press('c');
  EXPECT_EQ(f.app.status->text,
            "Copy failed: Unknown error while interacting with the clipboard: Could not place the specified text "
            "to the clipboard");
  EXPECT_EQ(f.app.status->kind, StatusKind::Error);
  EXPECT_EQ(std::get<RunLogsScreen>(f.app.screens.back()).logs, "logs");
}

TEST(ActionsTest, CopyWithoutAClipboardProgramWritesOsc52) {
  CopyFixture f;
  // With no clipboard program in the search path, the copy falls back to an OSC 52 sequence
  // written to the terminal descriptor and still reports success.
  f.show_logs("hi");
  f.press('c');
  EXPECT_EQ(f.terminal_bytes(), "\x1b]52;c;aGk=\x07");
  EXPECT_EQ(f.app.status->text, "Copied to clipboard");
}

}  // namespace
}  // namespace brv::workers_ui::app
