/*
 * Tests the text shown for a sync schedule given as JSON. An interval with a numeric intervalMs
 * shows as "every" plus the duration (300000 as "every 5m", 1500.5 as "every 1.5s"). An interval
 * without a number shows as "interval (unknown)", and any other shape or type shows as "unknown".
 */
#include "workers_ui/tasks/sync_schedule.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace brv::workers_ui::tasks {
namespace {

TEST(SyncScheduleTest, ScheduleTable) {
  struct Case {
    const char* json;
    const char* text;
  };
  const Case cases[] = {
      {R"({"type":"interval","intervalMs":300000})", "every 5m"},
      {R"({"type":"interval","intervalMs":1500.5})", "every 1.5s"},
      {R"({"type":"interval","intervalMs":-20})", "every -20ms"},
      {R"({"type":"interval"})", "interval (unknown)"},
      {R"({"type":"interval","intervalMs":"300000"})", "interval (unknown)"},
      {R"({"type":"continuous"})", "continuous"},
      {R"({"type":"cron"})", "unknown"},
      {R"({"type":7})", "unknown"},
      {R"({})", "unknown"},
      {R"([1])", "unknown"},
      {"null", "unknown"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_sync_schedule(nlohmann::json::parse(c.json)), c.text) << c.json;
}

}  // namespace
}  // namespace brv::workers_ui::tasks
