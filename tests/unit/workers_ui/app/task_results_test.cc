/*
 * Checks how apply_task_result folds each finished task's result into the app state: worker list
 * loads, health words, capability, sync status, run, secret, OAuth and log reads, and the outcome
 * of a trigger or a pause or resume. Each test builds an AppFixture, or a LoadedFixture that
 * already holds two workers, applies one or more results and then inspects the screens, the
 * per-worker detail states, the status line, the popup and the task queue the results left behind.
 * Queues are mostly compared by task kind only, through kinds(). The last test covers
 * ensure_worker_detail, which creates a detail state and its first loads only for a selected
 * worker that has none.
 */
#include "workers_ui/app/task_results.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "workers_ui/app/selection.h"
#include "unit/workers_ui/app/app_fixture.h"

namespace brv::workers_ui::app::task_results_test {
namespace {

using namespace std::chrono_literals;
using testing::AppFixture;
using testing::failure;
using testing::run;
using testing::worker;
using Kind = tasks::TuiTaskKind;

// Reduces a queue to its task kinds, in queue order, so a whole queue can be compared with one
// vector literal.
std::vector<Kind> kinds(const std::vector<tasks::TuiTask>& queue) {
  std::vector<Kind> out;
  for (const tasks::TuiTask& task : queue) out.push_back(tasks::tui_task_kind(task));
  return out;
}

// Only the tag and key are set; every other field keeps its default, so the capability has no
// state unless a test adds one.
records::Capability capability(std::string tag, std::string key) {
  records::Capability c;
  c.tag = std::move(tag);
  c.key = std::move(key);
  return c;
}

// The second member is left as std::nullopt; the capabilities test sets webhook_base_url on the
// result afterwards.
records::ListCapabilitiesResponse capabilities(std::vector<records::Capability> list) {
  return records::ListCapabilitiesResponse{std::move(list), std::nullopt};
}

// Two workers loaded, the first selected and its detail state created.
struct LoadedFixture : AppFixture {
  // With the first row selected, this load leaves exactly one detail state, for w_1, which most
  // tests below read through f.detail.
  LoadedFixture() { load_workers({worker("w_1", "orders"), worker("w_2", "billing")}); }
};

TEST(TaskResultsTest, WorkerListLoadQueuesHealthReadsAndTheSelectedWorkersFirstLoads) {
  AppFixture f;
  // Clearing first leaves in the queue only what this one result queues.
  f.app.task_queue.clear();
  apply_task_result(f.app, tasks::WorkersLoaded{records::ListWorkersResponse{{worker("w_1", "a"), worker("w_2", "b")}}});
  EXPECT_FALSE(worker_screen(f.app).loading);
  // One health read per row comes first, in row order, then the four first loads of the selected
  // worker's new detail state: capabilities, sync status, runs and secrets.
  EXPECT_EQ(kinds(f.app.task_queue), (std::vector<Kind>{Kind::LoadSyncHealth, Kind::LoadSyncHealth,
                                                         Kind::LoadCapabilities, Kind::LoadSyncStatus, Kind::LoadRuns,
                                                         Kind::LoadSecrets}));
  // Each health read carries its row index as a hint beside the worker ID; the health test below
  // shows how the result uses it.
  const auto& second = std::get<tasks::LoadSyncHealth>(f.app.task_queue[1]);
  EXPECT_EQ(second.row_hint, 1u);
  EXPECT_EQ(second.worker_id, "w_2");
  // The first page of runs is asked for with no cursor.
  EXPECT_FALSE(std::get<tasks::LoadRuns>(f.app.task_queue[4]).cursor);
  ASSERT_EQ(f.app.worker_data.details.size(), 1u);
  EXPECT_EQ(f.detail("w_1").worker.name, "a");
  // A row's health stays unknown until its own read returns.
  EXPECT_FALSE(f.app.worker_data.rows[0].health_known);
}

TEST(TaskResultsTest, WorkerListLoadOnAnotherScreenCreatesNoDetail) {
  AppFixture f;
  // A capability screen on top of the worker screen: the list load still queues a health read per
  // row but creates no detail state.
  f.app.screens.emplace_back(CapabilityScreen{"w_1", "orders", "https://api.test", 0});
  f.app.task_queue.clear();
  apply_task_result(f.app, tasks::WorkersLoaded{records::ListWorkersResponse{{worker("w_1", "a")}}});
  EXPECT_EQ(kinds(f.app.task_queue), (std::vector<Kind>{Kind::LoadSyncHealth}));
  EXPECT_TRUE(f.app.worker_data.details.empty());
}

TEST(TaskResultsTest, SuccessfulWorkerListLoadClampsTheSelectionToTheFilteredRows) {
  AppFixture f;
  WorkersScreen& screen = worker_screen(f.app);
  // The filter "ord" keeps w_1 and w_3, two rows, so the selection 7 is clamped to 1, the last
  // kept row, which is w_3.
  screen.selected = 7;
  screen.filter = "ord";
  screen.load_error = "old failure";
  f.load_workers({worker("w_1", "orders"), worker("w_2", "billing"), worker("w_3", "reorder")});
  EXPECT_EQ(screen.selected, 1u);  // the last of the two kept rows
  // A successful load clears the previous load error.
  EXPECT_FALSE(screen.load_error);
  EXPECT_EQ(selected_worker_id(screen, f.app.worker_data), "w_3");
  // The clamped selection gets its detail state at once.
  EXPECT_TRUE(f.app.worker_data.details.contains("w_3"));

  // An empty list ends the load and leaves the selection as it was.
  screen.selected = 4;
  screen.loading = true;
  f.load_workers({});
  EXPECT_FALSE(screen.loading);
  // With no rows there is nothing to clamp to, so the index 4 is kept though it points at no row.
  EXPECT_EQ(screen.selected, 4u);
  EXPECT_TRUE(f.app.worker_data.rows.empty());
  EXPECT_EQ(f.app.worker_data.details.size(), 1u);  // detail states survive a list load
}

TEST(TaskResultsTest, FailedWorkerListLoadOpensTheErrorPopupAndKeepsTheRows) {
  LoadedFixture f;
  worker_screen(f.app).loading = true;
  // The message holds a status line and an HTML body; the popup shows only the sanitized first
  // part, while load_error keeps the text whole.
  const std::string message = "Failed to list workers (502 Bad Gateway)\n<html><body>oops</body></html>";
  apply_task_result(f.app, tasks::WorkersLoaded{failure(message, "Try again later.")});
  const auto* popup = std::get_if<ErrorPopup>(&*f.app.popup);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->message, "Failed to list workers (502 Bad Gateway)");
  EXPECT_EQ(popup->hint, "Try again later.");
  EXPECT_EQ(worker_screen(f.app).load_error, message);  // as received
  EXPECT_FALSE(worker_screen(f.app).loading);
  // The rows of the earlier load stay, and the failed load queues no health reads.
  EXPECT_EQ(f.app.worker_data.rows.size(), 2u);
  EXPECT_TRUE(f.app.task_queue.empty());
}

TEST(TaskResultsTest, HealthGoesToTheHintedRowElseTheFirstWithTheId) {
  AppFixture f;
  // The ID "a" appears twice, at rows 0 and 2, so only the hint tells the two apart.
  f.load_workers({worker("a", "x"), worker("b", "y"), worker("a", "z")});
  auto& rows = f.app.worker_data.rows;
  // Hint 2 points at a row whose ID matches, so row 2 takes the word and row 0 stays unknown.
  apply_task_result(f.app, tasks::SyncHealthLoaded{"a", "error", 2});
  EXPECT_FALSE(rows[0].health_known);
  EXPECT_EQ(rows[2].health, "error");
  apply_task_result(f.app, tasks::SyncHealthLoaded{"b", "healthy", 0});  // stale hint
  // Row 0 holds "a", not "b", so the result falls back to the first row with ID "b", row 1.
  EXPECT_TRUE(rows[1].health_known);
  EXPECT_EQ(rows[1].health, "healthy");
  // Hint 99 is past the end, so the first "a" row, row 0, is used; an absent word still marks the
  // health as known.
  apply_task_result(f.app, tasks::SyncHealthLoaded{"a", std::nullopt, 99});
  EXPECT_TRUE(rows[0].health_known);
  EXPECT_FALSE(rows[0].health);
  // An ID that no row has changes nothing, even though hint 1 is a valid row.
  apply_task_result(f.app, tasks::SyncHealthLoaded{"gone", "error", 1});
  EXPECT_EQ(rows[1].health, "healthy");
}

TEST(TaskResultsTest, CapabilitiesQueueOauthReadsFillWebhookUrlsAndSelectTheFirstRow) {
  LoadedFixture f;
  records::Capability hook = capability("webhook", "onPush");
  // Only the webhook capability has state, with one webhook ID, and a URL is built from it.
  hook.state.emplace();
  hook.state->unique_webhook_ids = std::vector<std::string>{"wh_1"};
  records::ListCapabilitiesResponse response =
      capabilities({capability("oauth", "github"), hook, capability("OAuth", "other"), capability("oauth", "slack")});
  response.webhook_base_url = "https://hooks.test/";
  apply_task_result(f.app, tasks::CapabilitiesLoaded{"w_1", response});
  ASSERT_EQ(f.app.task_queue.size(), 2u);
  EXPECT_EQ(std::get<tasks::LoadOauthToken>(f.app.task_queue[0]).capability_key, "github");
  EXPECT_EQ(std::get<tasks::LoadOauthToken>(f.app.task_queue[1]).capability_key, "slack");
  const auto* list = loaded_list(f.detail("w_1").capabilities);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->size(), 4u);
  // The URL joins the base, whose trailing slash is not doubled, the path webhooks/worker,
  // space_1, the worker ID, the webhook ID and the capability key.
  EXPECT_EQ((*list)[1].webhook_urls,
            (std::vector<std::string>{"https://hooks.test/webhooks/worker/space_1/w_1/wh_1/onPush"}));
  // The capability table selection goes back to the first row.
  EXPECT_EQ(f.detail("w_1").capability_table.selected, 0u);

  // Without a detail state the list is dropped, but the OAuth reads still go out.
  f.app.task_queue.clear();
  apply_task_result(f.app, tasks::CapabilitiesLoaded{"w_2", response});
  EXPECT_EQ(f.app.task_queue.size(), 2u);
  EXPECT_FALSE(f.app.worker_data.details.contains("w_2"));
}

TEST(TaskResultsTest, FirstFailureMarksTheListFailedAndARefreshFailureKeepsIt) {
  struct Case {
    std::string name;
    // Each case builds a succeeding or failing result for one of the four detail lists and reads
    // that list back through loaded or failed.
    std::function<tasks::TuiTaskResult(bool ok)> result;
    std::function<bool(const WorkerDetail&)> loaded;
    std::function<const LoadFailed*(const WorkerDetail&)> failed;
    std::string text;
  };
  const Case cases[] = {
      {"capabilities",
       [](bool ok) -> tasks::TuiTaskResult {
         if (ok) return tasks::CapabilitiesLoaded{"w_1", capabilities({capability("sync", "orders")})};
         return tasks::CapabilitiesLoaded{"w_1", failure("timed out")};
       },
       [](const WorkerDetail& d) { return loaded_list(d.capabilities) != nullptr; },
       [](const WorkerDetail& d) { return std::get_if<LoadFailed>(&d.capabilities); },
       "Failed to load capabilities: timed out"},
      {"sync status",
       [](bool ok) -> tasks::TuiTaskResult {
         if (ok) return tasks::SyncStatusLoaded{"w_1", records::GetSyncStatusResponse{}};
         return tasks::SyncStatusLoaded{"w_1", failure("timed out")};
       },
       [](const WorkerDetail& d) { return loaded_list(d.sync_statuses) != nullptr; },
       [](const WorkerDetail& d) { return std::get_if<LoadFailed>(&d.sync_statuses); },
       "Failed to load sync status: timed out"},
      {"runs",
       [](bool ok) -> tasks::TuiTaskResult {
         if (ok) return tasks::RunsLoaded{"w_1", records::ListRunsResponse{}, false};
         return tasks::RunsLoaded{"w_1", failure("timed out"), false};
       },
       [](const WorkerDetail& d) { return loaded_list(d.runs) != nullptr; },
       [](const WorkerDetail& d) { return std::get_if<LoadFailed>(&d.runs); }, "Failed to load runs: timed out"},
      {"secrets",
       [](bool ok) -> tasks::TuiTaskResult {
         if (ok) return tasks::SecretsLoaded{"w_1", records::ListSecretsResponse{}};
         return tasks::SecretsLoaded{"w_1", failure("timed out")};
       },
       [](const WorkerDetail& d) { return loaded_list(d.secrets) != nullptr; },
       [](const WorkerDetail& d) { return std::get_if<LoadFailed>(&d.secrets); }, "Failed to load secrets: timed out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // With no list loaded yet, a failure replaces the list with LoadFailed carrying the prefixed
      // message and leaves the status line alone.
      LoadedFixture f;
      apply_task_result(f.app, c.result(false));
      const LoadFailed* failed = c.failed(f.detail("w_1"));
      ASSERT_NE(failed, nullptr);
      EXPECT_EQ(failed->message, c.text);
      EXPECT_FALSE(f.app.status);
      apply_task_result(f.app, c.result(true));  // a later success replaces the failure
      EXPECT_TRUE(c.loaded(f.detail("w_1")));
    }
    {
      // Once a list is loaded, a failure keeps it and reports on the status line instead, prefixed
      // "Refresh failed: " and stamped with the time it was set.
      LoadedFixture f;
      apply_task_result(f.app, c.result(true));
      // Moving the clock shows the status is stamped when this result is applied, not when the
      // fixture was built.
      f.clock.advance(3s);
      apply_task_result(f.app, c.result(false));
      EXPECT_TRUE(c.loaded(f.detail("w_1")));
      ASSERT_TRUE(f.app.status);
      EXPECT_EQ(f.app.status->text, "Refresh failed: " + c.text);
      EXPECT_EQ(f.app.status->kind, StatusKind::Error);
      EXPECT_EQ(f.app.status->set_at, f.clock.steady_now());
    }
  }
}

TEST(TaskResultsTest, FailureForAWorkerWithoutDetailSetsTheRefreshStatus) {
  LoadedFixture f;
  // w_2 has no detail state, so there is no list to mark failed; the failure still reaches the
  // status line, its HTML tail cut by the same sanitizing.
  apply_task_result(f.app, tasks::SecretsLoaded{"w_2", failure("Forbidden\n<!doctype html>")});
  ASSERT_TRUE(f.app.status);
  EXPECT_EQ(f.app.status->text, "Refresh failed: Failed to load secrets: Forbidden");
  EXPECT_FALSE(f.app.worker_data.details.contains("w_2"));
}

TEST(TaskResultsTest, RunPagesAppendOnlyWhenAskedAndWhenLoaded) {
  LoadedFixture f;
  WorkerDetail& detail = f.detail("w_1");
  // The flag is set even for this first page, which must clear it too.
  detail.loading_older_runs = true;
  // The last argument false marks a first page: it replaces the list, selects row 0 and stores the
  // next cursor.
  apply_task_result(f.app, tasks::RunsLoaded{"w_1", records::ListRunsResponse{{run("w_1", "r_1", "a")}, "c_1"}, false});
  EXPECT_EQ(detail.run_table.selected, 0u);
  EXPECT_EQ(detail.runs_next_cursor, "c_1");
  EXPECT_FALSE(detail.loading_older_runs);

  detail.loading_older_runs = true;
  detail.run_table.selected = 0;
  // true marks a following page: its runs are appended after the existing one, and an absent
  // cursor clears the stored one.
  apply_task_result(f.app, tasks::RunsLoaded{"w_1", records::ListRunsResponse{{run("w_1", "r_2", "b")}, std::nullopt}, true});
  ASSERT_EQ(loaded_list(detail.runs)->size(), 2u);
  EXPECT_EQ((*loaded_list(detail.runs))[1].run_id, "r_2");
  EXPECT_FALSE(detail.runs_next_cursor);
  EXPECT_FALSE(detail.loading_older_runs);

  // A first page replaces the list.
  apply_task_result(f.app, tasks::RunsLoaded{"w_1", records::ListRunsResponse{{run("w_1", "r_9", "c")}, "c_2"}, false});
  ASSERT_EQ(loaded_list(detail.runs)->size(), 1u);
  EXPECT_EQ((*loaded_list(detail.runs))[0].run_id, "r_9");

  // A failed next page ends the older-runs load and keeps the list.
  detail.loading_older_runs = true;
  // A failed following page with a list already loaded is reported on the status line.
  apply_task_result(f.app, tasks::RunsLoaded{"w_1", failure("nope"), true});
  EXPECT_FALSE(detail.loading_older_runs);
  EXPECT_EQ(loaded_list(detail.runs)->size(), 1u);
  EXPECT_EQ(f.app.status->text, "Refresh failed: Failed to load runs: nope");
}

TEST(TaskResultsTest, OauthTokenStatesAreReplacedPerCapabilityKey) {
  LoadedFixture f;
  apply_task_result(f.app, tasks::OauthTokenLoaded{tasks::OauthTokenNotConnected{}, "w_1", "github"});
  apply_task_result(f.app, tasks::OauthTokenLoaded{tasks::OauthTokenFailed{"boom"}, "w_1", "slack"});
  // A second result for github replaces the first entry rather than adding one, so two entries
  // remain, in the order first seen.
  apply_task_result(f.app, tasks::OauthTokenLoaded{tasks::OauthTokenPresent{"2026-01-01"}, "w_1", "github"});
  apply_task_result(f.app, tasks::OauthTokenLoaded{tasks::OauthTokenPresent{}, "w_2", "github"});  // no detail
  const auto& entries = f.detail("w_1").oauth_tokens;
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].capability_key, "github");
  EXPECT_EQ(entries[0].state, tasks::OauthTokenState(tasks::OauthTokenPresent{"2026-01-01"}));
  EXPECT_EQ(entries[1].capability_key, "slack");
  EXPECT_FALSE(f.app.worker_data.details.contains("w_2"));
}

TEST(TaskResultsTest, ResultsReachTheirWorkerWhateverIsSelectedOrOnTop) {
  LoadedFixture f;
  // The selection is on w_2 and a run logs screen is on top, yet the w_1 secrets result still
  // lands in w_1's detail state.
  worker_screen(f.app).selected = 1;
  f.app.screens.emplace_back(RunLogsScreen{run("w_1", "r_1", "a"), "", std::nullopt, 0, true});
  apply_task_result(f.app, tasks::SecretsLoaded{"w_1", records::ListSecretsResponse{}});
  EXPECT_TRUE(loaded_list(f.detail("w_1").secrets));
}

TEST(TaskResultsTest, RunLogsReachOnlyTheScreenOfTheirRun) {
  LoadedFixture f;
  // The screen is closed: nothing changes.
  apply_task_result(f.app, tasks::RunLogsLoaded{"r_1", records::GetRunLogsResponse{"hello"}});
  EXPECT_EQ(f.app.screens.size(), 1u);

  f.app.screens.emplace_back(RunLogsScreen{run("w_1", "r_1", "a"), "", std::nullopt, 0, true});
  auto& screen = std::get<RunLogsScreen>(f.app.screens.back());
  // A result for another run leaves the open screen untouched and still loading.
  apply_task_result(f.app, tasks::RunLogsLoaded{"r_2", records::GetRunLogsResponse{"other"}});
  EXPECT_EQ(screen.logs, "");
  EXPECT_TRUE(screen.loading);

  apply_task_result(f.app, tasks::RunLogsLoaded{"r_1", records::GetRunLogsResponse{"line 1\nline 2"}});
  EXPECT_EQ(screen.logs, "line 1\nline 2");
  EXPECT_FALSE(screen.loading);

  // A failure is written into the logs area with a prefix and its full text, and the status line
  // is not touched.
  apply_task_result(f.app, tasks::RunLogsLoaded{"r_1", failure("gone\n<html>")});
  EXPECT_EQ(screen.logs, "Failed to load logs: gone\n<html>");  // not shortened
  EXPECT_FALSE(f.app.status);
}

TEST(TaskResultsTest, TriggerAndPauseResumeSetTheirStatusAndRefresh) {
  using Refreshed = std::optional<records::SyncTaskStatus>;
  struct Case {
    tasks::TuiTaskResult result;
    std::string text;
    StatusKind kind;
    bool refresh;
  };
  // Successes set a Success status and queue a sync status load and a first runs page; failures
  // set an Error status and queue nothing. The pause flag picks "paused" or "resumed", and the
  // capability type is written as sync or ai_connector.
  const Case cases[] = {
      {tasks::Triggered{Refreshed{}, "w_2"}, "Syncable capability triggered", StatusKind::Success, true},
      {tasks::Triggered{failure("Failed to trigger sync (409 Conflict)"), "w_2"},
       "Trigger failed: Failed to trigger sync (409 Conflict)", StatusKind::Error, false},
      {tasks::PausedOrResumed{Refreshed{}, "w_2", tasks::CapabilityType::Sync, true}, "sync paused",
       StatusKind::Success, true},
      {tasks::PausedOrResumed{Refreshed{}, "w_2", tasks::CapabilityType::AiConnector, false},
       "ai_connector resumed", StatusKind::Success, true},
      {tasks::PausedOrResumed{failure("denied"), "w_2", tasks::CapabilityType::Sync, true},
       "Pause sync failed: denied", StatusKind::Error, false},
      {tasks::PausedOrResumed{failure("denied"), "w_2", tasks::CapabilityType::AiConnector, false},
       "Resume ai_connector failed: denied", StatusKind::Error, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LoadedFixture f;
    // The clock moves so set_at shows the time of this result.
    f.clock.advance(1s);
    apply_task_result(f.app, c.result);
    ASSERT_TRUE(f.app.status);
    EXPECT_EQ(f.app.status->text, c.text);
    EXPECT_EQ(f.app.status->kind, c.kind);
    EXPECT_EQ(f.app.status->set_at, f.clock.steady_now());
    if (c.refresh) {
      // The refresh targets w_2, the worker named in the result, not the selected w_1.
      ASSERT_EQ(kinds(f.app.task_queue), (std::vector<Kind>{Kind::LoadSyncStatus, Kind::LoadRuns}));
      EXPECT_EQ(std::get<tasks::LoadSyncStatus>(f.app.task_queue[0]).worker_id, "w_2");
      EXPECT_FALSE(std::get<tasks::LoadRuns>(f.app.task_queue[1]).cursor);
    } else {
      EXPECT_TRUE(f.app.task_queue.empty());
    }
  }
}

TEST(SelectionTest, EnsureWorkerDetailCreatesOnceForTheSelectedWorker) {
  AppFixture f;
  f.load_workers({worker("w_1", "orders"), worker("w_2", "billing")});
  WorkersScreen& screen = worker_screen(f.app);
  // Marking a tab shows afterwards that the existing state was not rebuilt.
  f.detail("w_1").tab = DetailTab::Env;

  ActionOutcome again;
  // w_1 already has a detail state: nothing is queued and its tab is kept.
  ensure_worker_detail(screen, f.app.worker_data, again);
  EXPECT_TRUE(again.tasks.empty());
  EXPECT_EQ(f.detail("w_1").tab, DetailTab::Env);

  // The filter keeps only billing, so selection 0 now means w_2, which has no detail state yet.
  screen.filter = "bill";
  ActionOutcome second;
  ensure_worker_detail(screen, f.app.worker_data, second);
  EXPECT_EQ(kinds(second.tasks),
            (std::vector<Kind>{Kind::LoadCapabilities, Kind::LoadSyncStatus, Kind::LoadRuns, Kind::LoadSecrets}));
  EXPECT_EQ(selected_worker_detail(screen, f.app.worker_data), &f.detail("w_2"));

  screen.selected = 1;  // outside the one kept row
  ActionOutcome none;
  // Index 1 is out of range, so there is no selected worker and nothing is created or queued.
  ensure_worker_detail(screen, f.app.worker_data, none);
  EXPECT_TRUE(none.tasks.empty());
  EXPECT_FALSE(selected_worker_id(screen, f.app.worker_data));
  EXPECT_EQ(selected_worker_detail(screen, std::as_const(f.app.worker_data)), nullptr);
}

}  // namespace
}  // namespace brv::workers_ui::app::task_results_test
