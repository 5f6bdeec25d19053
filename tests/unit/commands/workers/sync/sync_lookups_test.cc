/*
 * Tests the lookups that read a worker's sync status: fetch_sync_status_rows returns typed rows,
 * find_sync_database_link finds one key's link, and fetch_sync_collections lists links. Each test
 * routes the status path on a test server to a list of task objects and calls a lookup through an
 * API client aimed at that server. Row fetching passes request errors back, while the two link
 * lookups turn any failure into an empty result.
 */
#include "commands/workers/sync/sync_lookups.h"

#include <gtest/gtest.h>

#include "support/api_clients.h"
#include "support/fake_brivel.h"

namespace brv::commands::workers::sync::sync_lookups_test {
namespace {

using brv::testing::FakeBrivel;
using brv::testing::FakeResponse;

constexpr const char* kStatusPath = "/api/v3/workersGetSyncStatus";

// One task with zeroed stats. ids is spliced in before the closing brace, so a non-empty value
// must start with a comma.
std::string task(const std::string& key, const std::string& type, const std::string& ids) {
  return R"({"capabilityKey":")" + key + R"(","capabilityType":")" + type +
         R"(","status":"healthy","executing":false,"checks":[],"disabled":false,"schedule":null,"stats":{)" +
         R"("consecutiveFailureCount":0,"recentRunDurationsMs":[],"totalUpsertsProcessed":0,)" +
         R"("totalDeletesProcessed":0,"cycleUpsertsProcessed":0,"cycleDeletesProcessed":0,)" +
         R"("consecutiveEmptyResponseCount":0,"consecutiveHasMoreCount":0})" + ids + "}";
}

class SyncLookupsTest : public ::testing::Test {
protected:
  // Replaces the status route with a 200 answer holding the given comma-joined tasks.
  void answer(const std::string& tasks) {
    server_.route("POST", kStatusPath, FakeResponse::json(200, R"({"syncTasks":[)" + tasks + "]}"));
  }
  FakeBrivel server_;
  api::ApiClient client_ = brv::testing::api_client(server_.base_url(), "tok");
};

TEST_F(SyncLookupsTest, RowsKeepOrderTakeTheKindsIdAndFilterByKey) {
  answer(task("a", "sync", R"(,"collectionId":"c1","aiConnectorId":"x")") + "," +
         task("b", "ai_connector", R"(,"collectionId":"c2","aiConnectorId":"ai1")") + "," +
         task("a", "ai_connector", ""));
  auto rows = fetch_sync_status_rows(client_, "w1", std::nullopt);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 3u);
  // A sync row takes collectionId as its id and ignores aiConnectorId. An ai_connector row takes
  // aiConnectorId. With neither id present, id is nullopt.
  EXPECT_EQ((*rows)[0].id, "c1");
  EXPECT_EQ((*rows)[1].kind, SyncKind::AiConnector);
  EXPECT_EQ((*rows)[1].id, "ai1");
  EXPECT_EQ((*rows)[2].id, std::nullopt);
  // The request body holds only the worker id; any key filtering happens on the rows returned.
  EXPECT_EQ(server_.requests_to(kStatusPath).at(0).body, R"({"workerId":"w1"})");

  // Filtering by "a" keeps both "a" rows in service order, whatever their kind.
  auto only_a = fetch_sync_status_rows(client_, "w1", std::string_view("a"));
  ASSERT_TRUE(only_a);
  ASSERT_EQ(only_a->size(), 2u);
  EXPECT_EQ((*only_a)[1].kind, SyncKind::AiConnector);
  // Matching is case-sensitive: "A" matches no row, and the result is an empty list, not an error.
  auto none = fetch_sync_status_rows(client_, "w1", std::string_view("A"));
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST_F(SyncLookupsTest, RowsReturnTheRequestsError) {
  server_.route("POST", kStatusPath, FakeResponse::json(500, R"({"message":"boom"})"));
  auto rows = fetch_sync_status_rows(client_, "w1", std::nullopt);
  ASSERT_FALSE(rows);
  EXPECT_EQ(exit_code(rows.error()), 5);
}

TEST_F(SyncLookupsTest, DatabaseLinkTakesTheFirstSyncStatusOfTheKey) {
  answer(task("k", "ai_connector", R"(,"collectionId":"skip")") + "," + task("k", "sync", "") + "," +
         task("k", "sync", R"(,"collectionId":"later")") + "," + task("m", "sync", R"(,"collectionId":"c9")"));
  // Only the first sync-type task with the key counts. The ai_connector task is skipped, and that
  // first sync task has no collection, so the answer is nullopt even though a later task has one.
  EXPECT_EQ(find_sync_database_link(client_, "https://b.example", "w", "k"), std::nullopt);
  EXPECT_EQ(find_sync_database_link(client_, "https://b.example", "w", "m"), "https://b.example/ds/c9");
  EXPECT_EQ(find_sync_database_link(client_, "https://b.example", "w", "absent"), std::nullopt);
}

TEST_F(SyncLookupsTest, CollectionsListSyncKindsWithACollection) {
  answer(task("a", "sync", R"(,"collectionId":"c1")") + "," + task("b", "ai_connector", R"(,"collectionId":"c2")") +
         "," + task("c", "sync", "") + "," + task("d", "sync", R"(,"collectionId":"c4")"));
  // Only sync-type tasks with a collection appear, in service order, each link formed as base +
  // "/ds/" + collection id.
  EXPECT_EQ(fetch_sync_collections(client_, "B", "w"),
            (std::vector<SyncCollection>{{"a", "B/ds/c1"}, {"d", "B/ds/c4"}}));
}

TEST_F(SyncLookupsTest, LookupsSwallowFailures) {
  // A server error, an unparsable body and an unauthorised answer all give the empty result.
  for (FakeResponse failure : {FakeResponse::json(500, "{}"), FakeResponse::json(200, "not json"),
                               FakeResponse::json(401, "{}")}) {
    server_.route("POST", kStatusPath, failure);
    EXPECT_EQ(find_sync_database_link(client_, "B", "w", "a"), std::nullopt);
    EXPECT_TRUE(fetch_sync_collections(client_, "B", "w").empty());
  }
}

}  // namespace
}  // namespace brv::commands::workers::sync::sync_lookups_test
