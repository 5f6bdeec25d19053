/*
 * Tests the free functions over the task variant: its label, HTTP method word and kind, its
 * deduplication key and hash, and the error text and status of a result. Each table holds one
 * variant alternative per case and feeds it through the helpers. SCOPED_TRACE tags each failure
 * with the variant index. The key test checks both `==` and a hash-set lookup for every pair, so
 * the hash must agree with equality.
 */
#include "workers_ui/tasks/tui_task.h"

#include <gtest/gtest.h>

#include <unordered_set>

#include "workers_ui/tasks/task_key.h"
#include "workers_ui/tasks/task_result.h"

namespace brv::workers_ui::tasks {
namespace {

// Each case pairs a task with the label it should show and its method word. The health and
// OAuth-token loads expect nullopt, meaning they get no label.
TEST(TuiTask, LabelsAndMethodWords) {
  struct Case {
    TuiTask task;
    std::optional<std::string> label;
    std::string_view method;
  };
  const Case cases[] = {
      {LoadSyncHealth{3, "W"}, std::nullopt, "GET"},
      {LoadCapabilities{"W"}, "Load capabilities (W)", "GET"},
      {LoadSyncStatus{"W"}, "Load sync status (W)", "GET"},
      {LoadRuns{std::nullopt, "W"}, "Load runs (W)", "GET"},
      {LoadRuns{"c1", "W"}, "Load more runs (W)", "GET"},
      {LoadSecrets{"W"}, "Load secrets (W)", "GET"},
      {LoadOauthToken{"W", "k"}, std::nullopt, "GET"},
      {LoadWorkers{}, "Load workers", "GET"},
      {LoadRunLogs{"W", "run_9"}, "Load run logs (run_9)", "GET"},
      {Trigger{CapabilityType::Sync, "W", "k"}, "Trigger sync \"k\"", "POST"},
      {Trigger{CapabilityType::AiConnector, "W", "k"}, "Trigger ai_connector \"k\"", "POST"},
      {PauseResume{CapabilityType::Sync, true, "W", "k"}, "Pause sync \"k\"", "PATCH"},
      {PauseResume{CapabilityType::AiConnector, false, "W", "k"}, "Resume ai_connector \"k\"", "PATCH"},
  };
  // One flag per variant index from 0 to 9. The loop after the cases fails for any index that no
  // case reached.
  bool kinds_seen[10] = {};
  for (const Case& c : cases) {
    // The variant index names the alternative in any failure message, since the task itself is not
    // printed.
    SCOPED_TRACE(c.task.index());
    EXPECT_EQ(tui_task_label(c.task), c.label);
    EXPECT_EQ(tui_task_method(c.task), c.method);
    kinds_seen[c.task.index()] = true;
  }
  for (bool seen : kinds_seen) EXPECT_TRUE(seen);
  // Default-constructed tasks still map to their kind, so the kind depends only on the alternative
  // and not on field values.
  EXPECT_EQ(tui_task_kind(PauseResume{}), TuiTaskKind::PauseResume);
  EXPECT_EQ(tui_task_kind(LoadSyncHealth{}), TuiTaskKind::LoadSyncHealth);
}

TEST(TuiTaskKey, SameKeyExactlyWhenKindAndFieldsAgree) {
  struct Case {
    TuiTask a;
    TuiTask b;
    bool same;
  };
  const Case cases[] = {
      {LoadSyncHealth{0, "W"}, LoadSyncHealth{7, "W"}, true},  // the row hint is not part of it
      {LoadSyncHealth{0, "W"}, LoadSyncHealth{0, "X"}, false},
      {LoadCapabilities{"W"}, LoadCapabilities{"W"}, true},
      {LoadCapabilities{"W"}, LoadCapabilities{"X"}, false},
      {LoadCapabilities{"W"}, LoadSyncStatus{"W"}, false},
      {LoadSyncStatus{"W"}, LoadSecrets{"W"}, false},
      {LoadSyncHealth{0, "W"}, LoadSyncStatus{"W"}, false},
      {LoadRuns{std::nullopt, "W"}, LoadRuns{std::nullopt, "W"}, true},
      {LoadRuns{std::nullopt, "W"}, LoadRuns{"c", "W"}, false},
      {LoadRuns{"", "W"}, LoadRuns{std::nullopt, "W"}, false},  // an empty cursor is still a cursor
      {LoadRuns{"c", "W"}, LoadRuns{"c", "W"}, true},
      {LoadOauthToken{"W", "a"}, LoadOauthToken{"W", "b"}, false},
      {LoadOauthToken{"W", "a"}, LoadOauthToken{"W", "a"}, true},
      {LoadWorkers{}, LoadWorkers{}, true},
      {LoadRunLogs{"W", "r1"}, LoadRunLogs{"W", "r2"}, false},
      {LoadRunLogs{"W", "r1"}, LoadRunLogs{"X", "r1"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a.index() << " vs " << c.b.index());
    const auto a = tui_task_key(c.a);
    const auto b = tui_task_key(c.b);
    // Every loading task must yield a key; ASSERT stops the case before an empty optional is
    // dereferenced.
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a == *b, c.same);
    // A set seeded with `a` and probed with `b` finds it only when hash and equality agree. Equal
    // keys that hashed differently would make `contains` fail here even though `==` passed.
    std::unordered_set<TuiTaskKey, TuiTaskKeyHash> set{*a};
    EXPECT_EQ(set.contains(*b), c.same);
  }
  // Trigger and PauseResume tasks have no key at all.
  EXPECT_FALSE(tui_task_key(Trigger{CapabilityType::Sync, "W", "k"}));
  EXPECT_FALSE(tui_task_key(PauseResume{CapabilityType::Sync, true, "W", "k"}));
}

TEST(TuiTaskResult, ErrorTextAndStatus) {
  // Fields in order are message, optional hint, optional HTTP status and error kind. The unsent
  // error has neither hint nor status.
  const TuiErrorText failure{"Failed to list runs: boom", "a hint", 503, error::TuiErrorKind::Api};
  const TuiErrorText unsent{"Failed to list runs", std::nullopt, std::nullopt, error::TuiErrorKind::Network};

  const TuiTaskResult ok = RunsLoaded{"W", records::ListRunsResponse{}, false};
  EXPECT_EQ(tui_task_error_text(ok), std::nullopt);
  // A success reports 200, a failure reports its own status, and a failure with no status reports
  // 0.
  EXPECT_EQ(tui_task_status(ok), 200);

  const TuiTaskResult failed = RunsLoaded{"W", failure, false};
  EXPECT_EQ(tui_task_error_text(failed), "Failed to list runs: boom");
  EXPECT_EQ(tui_task_status(failed), 503);

  // The stored message comes back as is, whatever result type carries it.
  const TuiTaskResult no_status = WorkersLoaded{unsent};
  EXPECT_EQ(tui_task_error_text(no_status), "Failed to list runs");
  EXPECT_EQ(tui_task_status(no_status), 0);

  // A trigger is a success even without a refreshed status.
  const TuiTaskResult triggered = Triggered{std::optional<records::SyncTaskStatus>(), "W"};
  EXPECT_EQ(tui_task_error_text(triggered), std::nullopt);
  EXPECT_EQ(tui_task_status(triggered), 200);

  // Health and OAuth results carry no error text, whatever they hold.
  EXPECT_EQ(tui_task_error_text(SyncHealthLoaded{"W", std::nullopt, 0}), std::nullopt);
  EXPECT_EQ(tui_task_error_text(OauthTokenLoaded{OauthTokenFailed{"boom"}, "W", "k"}), std::nullopt);
}

}  // namespace
}  // namespace brv::workers_ui::tasks
