/*
 * Checks reading of GetSyncStatusResponse and writing of its tasks through by_kind. one_task
 * builds a one-task body from the given members plus every required member they do not name;
 * task_outcome reduces a read to "ok" or the bare message; read_ok returns the parsed response.
 * The tests pin the default and spelling of `capabilityType`, which required members are reported
 * and in what order, the 13-element array form, the range of the unsigned counts, and by_kind
 * output, where `_tag` comes first and only the id matching the kind is written last.
 */
#include "records/capabilities/sync_status.h"

#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "records/record_reader.h"
#include "records/record_writer.h"
#include "unit/records/capabilities/read_outcome.h"

namespace brv::records {
namespace {

using testing::read_outcome;
using testing::ReadCase;

// Every value is zero because the count tests find each "key":0 and replace it, so every count key
// must keep the value 0 here.
constexpr std::string_view kStats =
    R"({"consecutiveFailureCount":0,"recentRunDurationsMs":[],"totalUpsertsProcessed":0,)"
    R"("totalDeletesProcessed":0,"cycleUpsertsProcessed":0,"cycleDeletesProcessed":0,)"
    R"("consecutiveEmptyResponseCount":0,"consecutiveHasMoreCount":0})";

// A response with one task whose members are `members` followed by the
// required ones whose keys do not occur in `members`.
std::string one_task(std::string_view members) {
  // `task` begins with the caller's members, so it is longer than "{" exactly when members is
  // non-empty. Only then does the first added member need a leading comma.
  std::string task = "{" + std::string(members);
  auto add = [&](std::string_view key, std::string_view value) {
    // A key counts as present when its quoted name occurs anywhere in `members`.
    // one_task(R"("status":"s","status":"t")") therefore adds no status, and the duplicate reaches
    // the reader.
    if (std::string(members).find("\"" + std::string(key) + "\"") != std::string::npos) return;
    if (task.size() > 1) task += ",";
    task += "\"" + std::string(key) + "\":" + std::string(value);
  };
  // These are the required members in declared order, with values that read cleanly; each is
  // skipped when the caller gave it.
  add("capabilityKey", R"("k")");
  add("status", R"("healthy")");
  add("executing", "false");
  add("checks", "[]");
  add("disabled", "false");
  add("schedule", R"({"type":"continuous"})");
  add("stats", kStats);
  return R"({"syncTasks":[)" + task + "}]}";
}

// Only the message is kept, because the position depends on the members that one_task adds.
std::string task_outcome(std::string_view members) {
  auto read = read_bytes<GetSyncStatusResponse>(one_task(members));
  if (!read) return "error: " + read.error().message();
  return "ok";
}

GetSyncStatusResponse read_ok(std::string_view body) {
  auto read = read_bytes<GetSyncStatusResponse>(body);
  // The streamed error is built only when the expectation fails, so `read.error()` is never taken
  // from a good read. EXPECT is used because ASSERT cannot return a value.
  EXPECT_TRUE(read) << read.error().text() << "\n" << body;
  // On failure an empty response comes back, so a caller's size check or at() fails rather than
  // reading a task that is not there.
  return read ? *read : GetSyncStatusResponse{};
}

TEST(SyncStatusRead, CapabilityTypeDefaultsToSyncAndRefusesNull) {
  auto r = read_ok(one_task(""));
  ASSERT_EQ(r.sync_tasks.size(), 1u);
  // With no `capabilityType` the task reads as Sync.
  EXPECT_EQ(r.sync_tasks[0].capability_type, CapabilityType::Sync);
  EXPECT_EQ(read_ok(one_task(R"("capabilityType":"ai_connector")")).sync_tasks[0].capability_type,
            CapabilityType::AiConnector);
  // The one-key object form names the same variant as the plain string.
  EXPECT_EQ(read_ok(one_task(R"("capabilityType":{"ai_connector":null})")).sync_tasks[0].capability_type,
            CapabilityType::AiConnector);
  EXPECT_EQ(read_ok(one_task(R"("capabilityType":"sync")")).sync_tasks[0].capability_type, CapabilityType::Sync);

  // A null type does not fall back to the default: it gives a bare "expected value" at column 33,
  // which is the `n` of null.
  EXPECT_EQ(read_outcome<GetSyncStatusResponse>(one_task(R"("capabilityType":null)")),
            "error: expected value at line 1 column 33");
  EXPECT_EQ(task_outcome(R"("capabilityType":"webhook")"),
            "error: unknown variant `webhook`, expected `sync` or `ai_connector`");
  EXPECT_EQ(task_outcome(R"("capabilityType":"Sync")"), "error: unknown variant `Sync`, expected `sync` or `ai_connector`");
}

class SyncTaskMembers : public ::testing::TestWithParam<ReadCase> {};

// Each body goes through one_task, so only the given members change and the rest stay valid. The
// cases show that schedule may be null, that a check skips its unknown `extra` and allows a null
// `error` but needs `description`, that timestamps are numbers and not date strings, and that
// unknown task members are ignored.
TEST_P(SyncTaskMembers, ReadOrFail) {
  EXPECT_EQ(task_outcome(GetParam().body), GetParam().expected) << GetParam().body;
}

INSTANTIATE_TEST_SUITE_P(Members, SyncTaskMembers, ::testing::Values(
    ReadCase{R"("schedule":null)", "ok"},
    ReadCase{R"("status":"healthy","checks":[{"slug":"s","status":"error","description":"d","error":null,"extra":{"x":1}}])",
             "ok"},
    ReadCase{R"("checks":[{"slug":"s","status":"error"}])", "error: missing field `description`"},
    ReadCase{R"("checks":null)", "error: invalid type: null, expected a sequence"},
    ReadCase{R"("lastHealthyAt":null,"erroringSince":1700000000000,"nextRunAt":1.5)", "ok"},
    ReadCase{R"("lastHealthyAt":"2024-01-01")", "error: invalid type: string \"2024-01-01\", expected f64"},
    ReadCase{R"("collectionId":null,"aiConnectorId":null)", "ok"},
    ReadCase{R"("executing":1)", "error: invalid type: integer `1`, expected a boolean"},
    ReadCase{R"("stats":null)", "error: invalid type: null, expected struct SyncTaskStats"},
    ReadCase{R"("status":"s","status":"t")", "error: duplicate field `status`"},
    ReadCase{R"("capabilityType":"sync","capabilityType":"sync")", "error: duplicate field `capabilityType`"},
    ReadCase{R"("whatever":[[[]]])", "ok"}));

TEST(SyncStatusRead, RequiredMembersAreNamedInDeclaredOrder) {
  // An empty task reports `capabilityKey`, the first required member.
  EXPECT_EQ(read_outcome<GetSyncStatusResponse>(R"({"syncTasks":[{}]})"),
            "error: missing field `capabilityKey` at line 1 column 16");
  const char* order[] = {"status", "executing", "checks", "disabled", "schedule", "stats"};
  std::string members = R"("capabilityKey":"k")";
  // Each pass checks that the error text starts with `missing`, then adds that member, so the next
  // pass must report the next one in `order`. A different reporting order fails the prefix check.
  for (const char* missing : order) {
    EXPECT_EQ(read_outcome<GetSyncStatusResponse>(R"({"syncTasks":[{)" + members + "}]}").find(
                  "error: missing field `" + std::string(missing) + "`"),
              0u)
        << members;
    if (std::string(missing) == "status") members += R"(,"status":"s")";
    if (std::string(missing) == "executing") members += R"(,"executing":true)";
    if (std::string(missing) == "checks") members += R"(,"checks":[])";
    if (std::string(missing) == "disabled") members += R"(,"disabled":true)";
    // A null schedule counts as given: the member is required but nullable.
    if (std::string(missing) == "schedule") members += R"(,"schedule":null)";
    if (std::string(missing) == "stats") members += R"(,"stats":)" + std::string(kStats);
  }
  // With all seven required members present, the read succeeds.
  EXPECT_TRUE(read_bytes<GetSyncStatusResponse>(R"({"syncTasks":[{)" + members + "}]}"));

  EXPECT_EQ(read_outcome<GetSyncStatusResponse>("{}"), "error: missing field `syncTasks` at line 1 column 2");
  EXPECT_EQ(read_outcome<GetSyncStatusResponse>(R"({"syncTasks":[]})"), R"({"syncTasks":[]})");
}

TEST(SyncStatusRead, ArrayFormTakesEveryElement) {
  const std::string stats(kStats);
  const std::string twelve = R"(["k","sync","healthy",false,[],null,null,"c",null,false,null,)" + stats;
  // Appending ",2" makes thirteen elements. The checks show that element 8 becomes collection_id,
  // the null at 11 becomes schedule, and the 13th becomes next_run_at.
  auto r = read_ok(R"({"syncTasks":[)" + twelve + ",2]]}");
  ASSERT_EQ(r.sync_tasks.size(), 1u);
  EXPECT_EQ(r.sync_tasks[0].collection_id, "c");
  EXPECT_TRUE(r.sync_tasks[0].schedule.is_null());
  EXPECT_EQ(r.sync_tasks[0].next_run_at, 2.0);

  // Without the 13th element the read fails, even though `nextRunAt` may be absent in the object
  // form. For ["k"] the message counts the defaulted `capabilityType`, so one element is reported
  // as length 2.
  auto error = read_bytes<GetSyncStatusResponse>(R"({"syncTasks":[)" + twelve + "]]}").error();
  EXPECT_EQ(error.message(), "invalid length 12, expected struct SyncTaskStatus with 13 elements");
  // The default of `capabilityType` does not let the elements after it go missing.
  EXPECT_EQ(read_outcome<GetSyncStatusResponse>(R"({"syncTasks":[["k"]]})"),
            "error: invalid length 2, expected struct SyncTaskStatus with 13 elements at line 1 column 19");
}

TEST(SyncStatsRead, DurationsAndTimestampsAreDoubles) {
  auto r = read_ok(one_task(R"("stats":{"consecutiveFailureCount":0,"recentRunDurationsMs":[12,3.5],)"
                            R"("lastSucceededAt":1700000000000,"lastFailedAt":null,"totalUpsertsProcessed":0,)"
                            R"("totalDeletesProcessed":0,"cycleUpsertsProcessed":0,"cycleDeletesProcessed":0,)"
                            R"("consecutiveEmptyResponseCount":0,"consecutiveHasMoreCount":0})"));
  const SyncTaskStats& stats = r.sync_tasks.at(0).stats;
  // The integer 12 reads as the double 12.0, next to the fractional 3.5.
  EXPECT_EQ(stats.recent_run_durations_ms, (std::vector<double>{12.0, 3.5}));
  EXPECT_EQ(stats.last_succeeded_at, 1700000000000.0);
  EXPECT_FALSE(stats.last_failed_at.has_value());
  // Optional timestamps absent from the body stay empty.
  EXPECT_FALSE(stats.last_execution_started_at.has_value());
}

// Every count is an unsigned 64-bit integer: 0 to 2^64 - 1, nothing negative,
// fractional or written with an exponent.
class SyncCount : public ::testing::TestWithParam<ReadCase> {};

// For each of the seven counts only that one is replaced and the other six stay zero, so one case
// checks every count in turn.
TEST_P(SyncCount, EachCountReadsOrFails) {
  for (std::string key : {"consecutiveFailureCount", "totalUpsertsProcessed", "totalDeletesProcessed",
                          "cycleUpsertsProcessed", "cycleDeletesProcessed", "consecutiveEmptyResponseCount",
                          "consecutiveHasMoreCount"}) {
    std::string stats(kStats);
    const std::string from = "\"" + key + "\":0";
    // The search must succeed, because replace throws std::out_of_range when given npos as the
    // position.
    stats.replace(stats.find(from), from.size(), "\"" + key + "\":" + std::string(GetParam().body));
    EXPECT_EQ(task_outcome(R"("stats":)" + stats), GetParam().expected) << key;
  }
}

// 2^64 is one past the maximum; the reader then holds it as a floating-point value, printed as
// 18446744073709552000.0, and refuses it. Any exponent form, even 1e3, counts as a float, and -1
// is refused as an out-of-range value.
INSTANTIATE_TEST_SUITE_P(Limits, SyncCount, ::testing::Values(
    ReadCase{"0", "ok"},
    ReadCase{"18446744073709551615", "ok"},
    ReadCase{"18446744073709551616", "error: invalid type: floating point `18446744073709552000.0`, expected u64"},
    ReadCase{"-1", "error: invalid value: integer `-1`, expected u64"},
    ReadCase{"1.5", "error: invalid type: floating point `1.5`, expected u64"},
    ReadCase{"1e3", "error: invalid type: floating point `1000.0`, expected u64"},
    ReadCase{"null", "error: invalid type: null, expected u64"}));

TEST(SyncStatsRead, MaximumCountKeepsEveryBit) {
  std::string stats(kStats);
  // 25 is the length of "totalUpsertsProcessed":0 counting its quotes and colon: 21 letters, 2
  // quotes, a colon and the 0.
  stats.replace(stats.find("\"totalUpsertsProcessed\":0"), 25, "\"totalUpsertsProcessed\":18446744073709551615");
  auto r = read_ok(one_task(R"("stats":)" + stats));
  EXPECT_EQ(r.sync_tasks.at(0).stats.total_upserts_processed, std::numeric_limits<std::uint64_t>::max());
  // The maximum appears in the written text digit for digit, so the count is not passed through a
  // double on write.
  EXPECT_NE(to_compact(r.sync_tasks.at(0).stats).value().find("18446744073709551615"), std::string::npos);

  EXPECT_EQ(task_outcome(R"("stats":{"consecutiveFailureCount":0,"recentRunDurationsMs":[null]})"),
            "error: invalid type: null, expected f64");
  // The optional timestamps are passed over, and totalUpsertsProcessed is the first required
  // member reported.
  EXPECT_EQ(task_outcome(R"("stats":{"consecutiveFailureCount":0,"recentRunDurationsMs":[]})"),
            "error: missing field `totalUpsertsProcessed`");
}

// Leaves capability_type at its default, Sync, and leaves last_healthy_at, disabled and most stats
// at their defaults. The expected text below shows how those defaults are written.
SyncTaskStatus full_task() {
  SyncTaskStatus t;
  t.capability_key = "orders";
  t.status = "warning";
  t.executing = true;
  t.checks = {SyncTaskStatusCheck{"auth", "error", "Can reach the source", "401"}};
  t.erroring_since = 1700000000000.0;
  t.collection_id = "col-1";
  t.ai_connector_id = "aic-1";
  t.schedule = nlohmann::json::parse(R"({"type":"interval","intervalMs":60000})");
  t.stats.consecutive_failure_count = 2;
  t.stats.recent_run_durations_ms = {12.0, 3.5};
  t.stats.total_upserts_processed = std::numeric_limits<std::uint64_t>::max();
  t.next_run_at = 1700000060000.5;
  return t;
}

// Holds the members shared by both kinds, in written order, from `capabilityKey` to `nextRunAt`.
// `capabilityType` is not written, unset optionals appear as null, a whole double keeps ".0", and
// the schedule's keys come out sorted. The trailing comma lets each test append its own id.
constexpr std::string_view kTaggedTail =
    "  \"capabilityKey\": \"orders\",\n"
    "  \"status\": \"warning\",\n"
    "  \"executing\": true,\n"
    "  \"checks\": [\n"
    "    {\n"
    "      \"slug\": \"auth\",\n"
    "      \"status\": \"error\",\n"
    "      \"description\": \"Can reach the source\",\n"
    "      \"error\": \"401\"\n"
    "    }\n"
    "  ],\n"
    "  \"lastHealthyAt\": null,\n"
    "  \"erroringSince\": 1700000000000.0,\n"
    "  \"disabled\": false,\n"
    "  \"schedule\": {\n"
    "    \"intervalMs\": 60000,\n"
    "    \"type\": \"interval\"\n"
    "  },\n"
    "  \"stats\": {\n"
    "    \"lastExecutionStartedAt\": null,\n"
    "    \"lastSucceededAt\": null,\n"
    "    \"lastCompletedAt\": null,\n"
    "    \"lastFailedAt\": null,\n"
    "    \"failingSince\": null,\n"
    "    \"consecutiveFailureCount\": 2,\n"
    "    \"lastFailureErrorMessage\": null,\n"
    "    \"lastSystemErrorMessage\": null,\n"
    "    \"recentRunDurationsMs\": [\n"
    "      12.0,\n"
    "      3.5\n"
    "    ],\n"
    "    \"cycleStartedAt\": null,\n"
    "    \"totalUpsertsProcessed\": 18446744073709551615,\n"
    "    \"totalDeletesProcessed\": 0,\n"
    "    \"cycleUpsertsProcessed\": 0,\n"
    "    \"cycleDeletesProcessed\": 0,\n"
    "    \"consecutiveEmptyResponseCount\": 0,\n"
    "    \"consecutiveHasMoreCount\": 0\n"
    "  },\n"
    "  \"nextRunAt\": 1700000060000.5,\n";

TEST(SyncStatusKindTagged, SyncKindWritesTagFirstAndCollectionIdLast) {
  // For the sync kind `_tag` is "sync" and is written first, and collectionId is written last.
  // aiConnectorId is not written, although it is set.
  EXPECT_EQ(to_pretty(by_kind(full_task())).value(),
            "{\n  \"_tag\": \"sync\",\n" + std::string(kTaggedTail) + "  \"collectionId\": \"col-1\"\n}");
}

TEST(SyncStatusKindTagged, AiConnectorKindWritesItsOwnIdOnly) {
  SyncTaskStatus t = full_task();
  // Switching the kind swaps both the tag and the id, and collectionId is left out.
  t.capability_type = CapabilityType::AiConnector;
  EXPECT_EQ(to_pretty(by_kind(t)).value(),
            "{\n  \"_tag\": \"ai_connector\",\n" + std::string(kTaggedTail) + "  \"aiConnectorId\": \"aic-1\"\n}");
  t.ai_connector_id.reset();
  // With the id reset it is still written, as null; 22 is the length of ,"aiConnectorId":null}.
  EXPECT_EQ(to_compact(by_kind(t)).value().substr(to_compact(by_kind(t)).value().size() - 22),
            ",\"aiConnectorId\":null}");
}

TEST(SyncStatusKindTagged, ReadTaskKeepsBothIdsUntilTagged) {
  // Reading keeps both ids, whatever the capabilityType is.
  auto r = read_ok(one_task(R"("capabilityType":"ai_connector","collectionId":"c","aiConnectorId":"a")"));
  const SyncTaskStatus& t = r.sync_tasks.at(0);
  EXPECT_EQ(t.collection_id, "c");
  EXPECT_EQ(t.ai_connector_id, "a");
  std::string tagged = to_compact(by_kind(t)).value();
  EXPECT_EQ(tagged.find("collectionId"), std::string::npos) << tagged;
  EXPECT_EQ(tagged.find("capabilityType"), std::string::npos) << tagged;
  // rfind at the size minus 21, the length of ,"aiConnectorId":"a"}, shows that the id closes the
  // object.
  EXPECT_EQ(tagged.rfind(R"(,"aiConnectorId":"a"})"), tagged.size() - 21) << tagged;
}

}  // namespace
}  // namespace brv::records
