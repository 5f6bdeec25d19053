/*
 * Tests the sync health summary, which reduces a worker's sync task statuses to one word, and the
 * lookup of one task's refreshed status. The table shows that disabled tasks are ignored, and that
 * nothing is returned when no enabled task remains. "error" wins over "warning", which wins over
 * every other word; otherwise the first enabled task's word is taken, compared case-sensitively.
 * The lookup matches both key and capability type, and takes the first match.
 */
#include "workers_ui/tasks/sync_health.h"

#include <gtest/gtest.h>

namespace brv::workers_ui::tasks {
namespace {

// With the defaults, the task is enabled and of the Sync type.
records::SyncTaskStatus status(std::string key, std::string word, bool disabled = false,
                               records::CapabilityType kind = records::CapabilityType::Sync) {
  records::SyncTaskStatus task;
  task.capability_key = std::move(key);
  task.status = std::move(word);
  task.disabled = disabled;
  task.capability_type = kind;
  return task;
}

TEST(SyncHealth, Summary) {
  struct Case {
    const char* what;
    std::vector<records::SyncTaskStatus> tasks;
    std::optional<std::string> health;
  };
  const Case cases[] = {
      {"no statuses", {}, std::nullopt},
      {"all disabled", {status("a", "error", true), status("b", "healthy", true)}, std::nullopt},
      {"one error among healthy", {status("a", "healthy"), status("b", "error"), status("c", "healthy")}, "error"},
      {"warning and error", {status("a", "warning"), status("b", "error")}, "error"},
      {"warning among healthy", {status("a", "healthy"), status("b", "warning")}, "warning"},
      {"disabled error beside healthy", {status("a", "error", true), status("b", "healthy")}, "healthy"},
      {"all healthy", {status("a", "healthy"), status("b", "healthy")}, "healthy"},
      {"healthy then other", {status("a", "healthy"), status("b", "initializing")}, "healthy"},
      {"other then healthy", {status("a", "initializing"), status("b", "healthy")}, "initializing"},
      {"words compared exactly", {status("a", "Error"), status("b", "healthy")}, "Error"},
  };
  for (const Case& c : cases) {
    records::GetSyncStatusResponse response;
    response.sync_tasks = c.tasks;
    EXPECT_EQ(summarise_sync_health(response), c.health) << c.what;
  }
}

TEST(SyncHealth, RefreshedStatusMatchesKeyAndKind) {
  records::GetSyncStatusResponse response;
  // The first entry has key "k" but the other type, and the second has another key. So for Sync
  // the third entry, "warning", is found ahead of the fourth, "error": the first match wins, not
  // the worst one.
  response.sync_tasks = {status("k", "healthy", false, records::CapabilityType::AiConnector),
                         status("other", "error"), status("k", "warning"), status("k", "error")};
  auto sync = refreshed_sync_status(response, "k", records::CapabilityType::Sync);
  ASSERT_TRUE(sync);
  EXPECT_EQ(sync->status, "warning");
  auto ai = refreshed_sync_status(response, "k", records::CapabilityType::AiConnector);
  ASSERT_TRUE(ai);
  EXPECT_EQ(ai->status, "healthy");
  EXPECT_FALSE(refreshed_sync_status(response, "missing", records::CapabilityType::Sync));
}

}  // namespace
}  // namespace brv::workers_ui::tasks
