// The JSON output of the worker records: members in declared order, which
// absent members are left out and which are written as null, and the
// number forms (a float always shows a fraction or an exponent).

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "records/record_reader.h"
#include "records/record_writer.h"
#include "records/workers/env_var.h"
#include "records/workers/run.h"
#include "records/workers/template.h"
#include "records/workers/usage.h"
#include "records/workers/worker.h"

namespace brv::records {
namespace {

Worker sample_worker() { return Worker{"w1", "Mailer", "s1", "2024-01-01", "2024-01-02", {}, {}, {}}; }

TEST(WorkerRecordsWrite, WorkerLeavesOutAbsentOptionals) {
  EXPECT_EQ(*to_pretty(sample_worker()),
            "{\n"
            "  \"workerId\": \"w1\",\n"
            "  \"name\": \"Mailer\",\n"
            "  \"spaceId\": \"s1\",\n"
            "  \"createdAt\": \"2024-01-01\",\n"
            "  \"updatedAt\": \"2024-01-02\"\n"
            "}");
  Worker full = sample_worker();
  full.updated_by_name = "Ann";
  full.app_id = "a1";
  full.app_installation_id = "i1";
  EXPECT_EQ(*to_compact(full),
            R"({"workerId":"w1","name":"Mailer","spaceId":"s1","createdAt":"2024-01-01","updatedAt":"2024-01-02",)"
            R"("updatedByName":"Ann","appId":"a1","appInstallationId":"i1"})");
  // Lists of workers print as a top-level array, element by element.
  EXPECT_EQ(*to_pretty(std::vector<Worker>{}), "[]");
  EXPECT_EQ(*to_compact(std::vector<Worker>{sample_worker()}),
            R"([{"workerId":"w1","name":"Mailer","spaceId":"s1","createdAt":"2024-01-01","updatedAt":"2024-01-02"}])");
}

TEST(WorkerRecordsWrite, RunNullsAndOmissions) {
  records::Run running{"w1", "s1", "r1", "sync", {}, {}, "t0", {}, {}};
  EXPECT_EQ(*to_pretty(running),
            "{\n"
            "  \"workerId\": \"w1\",\n"
            "  \"spaceId\": \"s1\",\n"
            "  \"runId\": \"r1\",\n"
            "  \"name\": \"sync\",\n"
            "  \"exitCode\": null,\n"
            "  \"startedAt\": \"t0\",\n"
            "  \"endedAt\": null\n"
            "}");
  records::Run done{"w1", "s1", "r1", "sync", "Ann", -2, "t0", "t1", nlohmann::json{{"b", 1.5}, {"a", {true, nullptr}}}};
  EXPECT_EQ(*to_pretty(done),
            "{\n"
            "  \"workerId\": \"w1\",\n"
            "  \"spaceId\": \"s1\",\n"
            "  \"runId\": \"r1\",\n"
            "  \"name\": \"sync\",\n"
            "  \"actorName\": \"Ann\",\n"
            "  \"exitCode\": -2,\n"
            "  \"startedAt\": \"t0\",\n"
            "  \"endedAt\": \"t1\",\n"
            "  \"result\": {\n"
            "    \"a\": [\n"
            "      true,\n"
            "      null\n"
            "    ],\n"
            "    \"b\": 1.5\n"
            "  }\n"
            "}");
  // A result read as an empty object is kept and printed, not dropped.
  auto read = read_bytes<records::Run>(R"({"workerId":"w","spaceId":"s","runId":"r","name":"n","startedAt":"t","result":{}})");
  ASSERT_TRUE(read);
  EXPECT_EQ(*to_compact(*read),
            R"({"workerId":"w","spaceId":"s","runId":"r","name":"n","exitCode":null,"startedAt":"t","endedAt":null,"result":{}})");
}

TEST(WorkerRecordsWrite, RunPagesAndLogs) {
  ListRunsResponse last{{}, {}};
  EXPECT_EQ(*to_pretty(last), "{\n  \"runs\": []\n}");
  ListRunsResponse more{{records::Run{"w", "s", "r", "n", {}, 0, "t", {}, {}}}, "c2"};
  EXPECT_EQ(*to_compact(more),
            R"({"runs":[{"workerId":"w","spaceId":"s","runId":"r","name":"n","exitCode":0,"startedAt":"t","endedAt":null}],"nextCursor":"c2"})");
  EXPECT_EQ(*to_pretty(GetRunLogsResponse{"line 1\nline 2\n"}), "{\n  \"logs\": \"line 1\\nline 2\\n\"\n}");
}

TEST(WorkerRecordsWrite, SecretsHaveNoValue) {
  std::vector<Secret> secrets{{"API_KEY", "2024-01-01"}, {"B", ""}};
  EXPECT_EQ(*to_pretty(secrets),
            "[\n"
            "  {\n"
            "    \"key\": \"API_KEY\",\n"
            "    \"createdAt\": \"2024-01-01\"\n"
            "  },\n"
            "  {\n"
            "    \"key\": \"B\",\n"
            "    \"createdAt\": \"\"\n"
            "  }\n"
            "]");
}

TEST(WorkerRecordsWrite, UsageNumbers) {
  WorkerUsageSummary summary{12, 3.0, 1500, 2000, 0, 18446744073709551615u};
  EXPECT_EQ(*to_pretty(summary),
            "{\n"
            "  \"sandboxCount\": 12,\n"
            "  \"credits\": 3.0,\n"
            "  \"activeCpuDurationMs\": 1500,\n"
            "  \"durationMs\": 2000,\n"
            "  \"networkIngressBytes\": 0,\n"
            "  \"networkEgressBytes\": 18446744073709551615\n"
            "}");
  struct Form {
    double credits;
    const char* text;
  };
  // The shortest form that reads back, always with a fraction or exponent.
  const Form forms[] = {
      {0.25, "0.25"},
      {1e16, "1e+16"},
      {1.5e17, "1.5e+17"},
      {9999999999999998.0, "9999999999999998.0"},
      {0.00001, "0.00001"},
      {1e-7, "1e-7"},
      {0.0, "0.0"},
      {-2.5, "-2.5"},
      {std::nan(""), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
  };
  for (const Form& f : forms) {
    WorkerUsageSummary s{};
    s.credits = f.credits;
    EXPECT_EQ(*to_compact(s),
              std::string(R"({"sandboxCount":0,"credits":)") + f.text +
                  R"(,"activeCpuDurationMs":0,"durationMs":0,"networkIngressBytes":0,"networkEgressBytes":0})")
        << f.text;
  }
}

TEST(WorkerRecordsWrite, UsageResponse) {
  GetWorkerUsageResponse usage{sample_worker(), 7, WorkerUsageSummary{1, 0.5, 2, 3, 4, 5}, {}};
  EXPECT_EQ(*to_pretty(usage),
            "{\n"
            "  \"worker\": {\n"
            "    \"workerId\": \"w1\",\n"
            "    \"name\": \"Mailer\",\n"
            "    \"spaceId\": \"s1\",\n"
            "    \"createdAt\": \"2024-01-01\",\n"
            "    \"updatedAt\": \"2024-01-02\"\n"
            "  },\n"
            "  \"days\": 7,\n"
            "  \"usage\": {\n"
            "    \"sandboxCount\": 1,\n"
            "    \"credits\": 0.5,\n"
            "    \"activeCpuDurationMs\": 2,\n"
            "    \"durationMs\": 3,\n"
            "    \"networkIngressBytes\": 4,\n"
            "    \"networkEgressBytes\": 5\n"
            "  },\n"
            "  \"dailyUsage\": []\n"
            "}");
  usage.daily_usage.push_back(WorkerUsageBucket{"2024-01-01", 1, 250000, 2, 3, 4, 5});
  EXPECT_EQ(*to_compact(usage.daily_usage),
            R"([{"day":"2024-01-01","sandboxCount":1,"creditsMicro":250000,"activeCpuDurationMs":2,"durationMs":3,)"
            R"("networkIngressBytes":4,"networkEgressBytes":5}])");
}

TEST(WorkerRecordsWrite, AvailabilityWritesValueTexts) {
  WorkersAvailabilityResponse a{MembershipType::RestrictedMember, WorkersAvailability::PausedByBrivel, true,
                                CustomBlocksAvailability::NotEnabled};
  EXPECT_EQ(*to_pretty(a),
            "{\n"
            "  \"membershipType\": \"restricted_member\",\n"
            "  \"workersAvailability\": \"paused_by_brivel\",\n"
            "  \"canCreateWorker\": true,\n"
            "  \"customBlocksAvailability\": \"not_enabled\"\n"
            "}");
}

TEST(WorkerRecordsWrite, CompactCatalogueRoundTrips) {
  EXPECT_EQ(*to_compact(CookbookCatalog{3, {}}), R"({"version":3,"recipes":[]})");
  CookbookCatalog catalog{1, {{"hello", "templates/hello", "worker", "stable"}, {"x", "", "", ""}}};
  auto text = to_compact(catalog);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text,
            R"({"version":1,"recipes":[{"id":"hello","path":"templates/hello","kind":"worker","status":"stable"},)"
            R"({"id":"x","path":"","kind":"","status":""}]})");
  auto back = read_bytes<CookbookCatalog>(*text);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, catalog);
}

}  // namespace
}  // namespace brv::records
