/*
 * Checks SyncStateGetResponse, whose tasks each hold a `state` of any JSON value, an
 * `initializedAt` double and a required stats struct. It also checks SyncStateResetResponse and
 * its required `success`. state_body wraps the given task members in a one-task response, and
 * kStats supplies a complete stats object.
 */
#include "records/capabilities/sync_state.h"

#include <string>

#include <gtest/gtest.h>

#include "records/record_reader.h"
#include "records/record_value.h"
#include "unit/records/capabilities/read_outcome.h"

namespace brv::records::sync_state_test {
namespace {

using testing::read_outcome;
using testing::ReadCase;

// Each count has its own value, so reading 7 back for consecutiveHasMoreCount shows that member
// was not swapped with another.
constexpr std::string_view kStats =
    R"({"consecutiveFailureCount":1,"recentRunDurationsMs":[5],"totalUpsertsProcessed":2,)"
    R"("totalDeletesProcessed":3,"cycleUpsertsProcessed":4,"cycleDeletesProcessed":5,)"
    R"("consecutiveEmptyResponseCount":6,"consecutiveHasMoreCount":7})";

// Members are pasted in as given, so the caller supplies the commas and quoting.
std::string state_body(std::string_view task_members) {
  return R"({"tasks":[{)" + std::string(task_members) + "}]}";
}

TEST(SyncStateRead, StateIsAnyValueAndRequired) {
  auto read = read_bytes<SyncStateGetResponse>(
      state_body(R"("key":"k","state":null,"initializedAt":1700000000000,"stats":)" + std::string(kStats)));
  ASSERT_TRUE(read) << read.error().text();
  ASSERT_EQ(read->tasks.size(), 1u);
  // `state` is required but may be null.
  EXPECT_TRUE(read->tasks[0].state.is_null());
  EXPECT_EQ(read->tasks[0].initialized_at, 1700000000000.0);
  EXPECT_EQ(read->tasks[0].stats.consecutive_has_more_count, 7u);

  read = read_bytes<SyncStateGetResponse>(state_body(
      R"("key":"k","state":{"z":{"b":1,"a":2},"cursor":"c","z":[1]},"initializedAt":1.5,"capabilityKey":"x","stats":)" +
      std::string(kStats)));
  ASSERT_TRUE(read) << read.error().text();
  // Within `state` a duplicate key keeps its last value, so "z" ends as [1]. The extra
  // `capabilityKey` does not stop the read.
  EXPECT_EQ(read->tasks[0].state, nlohmann::json::parse(R"({"cursor":"c","z":[1]})"));
  // The first key is "cursor" although "z" came first in the body, because the value holds its
  // object keys in sorted order.
  EXPECT_EQ(read->tasks[0].state.begin().key(), "cursor");
}

class SyncStateTaskRead : public ::testing::TestWithParam<ReadCase> {};

// Only message() is compared, because the position would count the characters that state_body
// adds.
TEST_P(SyncStateTaskRead, Fails) {
  auto read = read_bytes<SyncStateGetResponse>(state_body(GetParam().body));
  ASSERT_FALSE(read) << GetParam().body;
  EXPECT_EQ(read.error().message(), GetParam().expected) << GetParam().body;
}

// Reading stops at the first fault in body order. In the second case `stats` lacks
// totalUpsertsProcessed and `initializedAt` is also absent, yet the stats error is reported, since
// stats is read before the object's end, where absent members are checked. The third case, with
// stats whole, reports initializedAt.
INSTANTIATE_TEST_SUITE_P(Errors, SyncStateTaskRead, ::testing::Values(
    ReadCase{R"("key":"k","state":1,"initializedAt":null,"stats":{})", "invalid type: null, expected f64"},
    ReadCase{R"("key":"k","state":1,"stats":{"consecutiveFailureCount":0,"recentRunDurationsMs":[],)"
             R"("totalDeletesProcessed":0,"cycleUpsertsProcessed":0,"cycleDeletesProcessed":0,)"
             R"("consecutiveEmptyResponseCount":0,"consecutiveHasMoreCount":0}})",
             "missing field `totalUpsertsProcessed`"},
    ReadCase{R"("key":"k","state":1,"stats":{"consecutiveFailureCount":0,"recentRunDurationsMs":[],)"
             R"("totalUpsertsProcessed":0,"totalDeletesProcessed":0,"cycleUpsertsProcessed":0,"cycleDeletesProcessed":0,)"
             R"("consecutiveEmptyResponseCount":0,"consecutiveHasMoreCount":0}})",
             "missing field `initializedAt`"},
    ReadCase{R"("initializedAt":1)", "missing field `key`"},
    ReadCase{R"("key":"k","initializedAt":1)", "missing field `state`"},
    ReadCase{R"("key":"k","state":null,"stats":null,"initializedAt":1)", "invalid type: null, expected struct SyncTaskStats"},
    ReadCase{R"("key":"k","key":"k")", "duplicate field `key`"}));

TEST(SyncStateRead, ResponsesAndResets) {
  EXPECT_EQ(read_outcome<SyncStateGetResponse>(R"({"tasks":[]})"), R"({"tasks":[]})");
  EXPECT_EQ(read_outcome<SyncStateGetResponse>(R"({})"), "error: missing field `tasks` at line 1 column 2");
  EXPECT_EQ(read_outcome<SyncStateResetResponse>(R"({"success":false})"), R"({"success":false})");
  EXPECT_EQ(read_outcome<SyncStateResetResponse>(R"({})"), "error: missing field `success` at line 1 column 2");
  EXPECT_EQ(read_outcome<SyncStateResetResponse>(R"({"success":"true"})"),
            "error: invalid type: string \"true\", expected a boolean at line 1 column 17");
}

// As a value, the task's members print in key order with the cursor copied.
TEST(SyncStateValue, TaskAsValue) {
  SyncStateGetTask task;
  task.key = "k";
  task.state = nlohmann::json::parse(R"({"cursor":[1,2]})");
  task.initialized_at = 2.5;
  task.stats.last_failure_error_message = "boom";
  nlohmann::json v = to_value(task).value();
  EXPECT_EQ(v["state"], task.state);
  EXPECT_EQ(v["initializedAt"], 2.5);
  // All 16 stats members are written, and unset timestamps appear as null.
  EXPECT_EQ(v["stats"].size(), 16u);
  EXPECT_TRUE(v["stats"]["lastFailedAt"].is_null());
  EXPECT_EQ(v["stats"]["lastFailureErrorMessage"], "boom");
}

}  // namespace
}  // namespace brv::records::sync_state_test
