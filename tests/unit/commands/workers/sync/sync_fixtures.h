#pragma once

// Status and state bodies as the service writes them, for the sync tests.

#include <string>

namespace brv::testing::sync_fixtures {

inline constexpr const char* kWorker = "0f8fad5b-d9cb-469f-a165-70867728950e";
// The fake clock's start, in milliseconds.
inline constexpr double kNowMs = 1'700'000'000'000.0;

// Run statistics with these counters; `extra` adds members (",..." form).
inline std::string stats_json(const std::string& extra = "", int failures = 0, const std::string& durations = "[]") {
  return R"({"consecutiveFailureCount":)" + std::to_string(failures) + R"(,"recentRunDurationsMs":)" + durations +
         R"(,"totalUpsertsProcessed":7,)"
         R"("totalDeletesProcessed":2,"cycleUpsertsProcessed":3,"cycleDeletesProcessed":1,)"
         R"("consecutiveEmptyResponseCount":4,"consecutiveHasMoreCount":5)" + extra + "}";
}

// A healthy sync task "k" with a collection, an "execution" check with an
// error, a 5-minute interval, two run durations and a next run in 90 s.
inline std::string sync_task_json() {
  return R"({"capabilityKey":"k","capabilityType":"sync","status":"healthy","executing":false,)"
         R"("checks":[{"slug":"execution","status":"error","description":"Last run failed","error":"boom"},)"
         R"({"slug":"scheduling","status":"healthy","description":"On time"}],)"
         R"("disabled":false,"schedule":{"type":"interval","intervalMs":300000},)"
         R"("stats":)" + stats_json(R"(,"lastSucceededAt":1699999940000)", 0, "[1000,2000]") +
         R"(,"nextRunAt":1700000090000.4,"collectionId":"col-1"})";
}

// An ai_connector task "a" with nothing optional.
inline std::string ai_task_json() {
  return R"({"capabilityKey":"a","capabilityType":"ai_connector","status":"initializing","executing":true,)"
         R"("checks":[],"disabled":false,"schedule":null,"stats":)" + stats_json() + "}";
}

inline std::string status_body(const std::string& tasks) { return R"({"syncTasks":[)" + tasks + "]}"; }

}  // namespace brv::testing::sync_fixtures
