// Requests sent together through one batch: their order, polls that do not
// block, and wake-ups.

#include "api/http_batch.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "api/http_client.h"
#include "support/request_gate.h"
#include "unit/api/http_client_fixture.h"

namespace brv::api {
namespace {

using namespace std::chrono_literals;
using testing::FakeResponse;

using Clock = std::chrono::steady_clock;

class HttpBatchTest : public HttpClientFixture {};

TEST_F(HttpBatchTest, BatchRunsRequestsTogetherAndKeepsTheirOrder) {
  // No answer before the three sendable requests are in.
  testing::RequestGate all(3);
  server.route("GET", "/a", all.hold(FakeResponse::text(200, "a")));
  server.route("GET", "/b", all.hold(FakeResponse::text(201, "b")));
  server.route("GET", "/c", all.hold(FakeResponse::text(500, "c")));
  HttpRequest bad = get("/x");
  bad.url = "nonsense";
  HttpBatch batch(client);
  for (HttpRequest request : {get("/a"), get("/b"), bad, get("/c")}) batch.add(std::move(request));
  std::vector<HttpResult<HttpResponse>> results;
  for (HttpBatch::Finished& finished : batch.wait_all()) results.push_back(std::move(finished.result));
  EXPECT_TRUE(all.met());
  ASSERT_EQ(results.size(), 4u);
  ASSERT_TRUE(results[0]);
  EXPECT_EQ(results[0]->body, "a");
  ASSERT_TRUE(results[1]);
  EXPECT_EQ(results[1]->status, 201);
  ASSERT_FALSE(results[2]);
  EXPECT_EQ(results[2].error().kind, HttpErrorKind::Build);
  ASSERT_TRUE(results[3]);
  EXPECT_EQ(results[3]->status, 500);
}

TEST_F(HttpBatchTest, BatchPollReturnsFinishedRequestsWithoutBlocking) {
  // The slow answer is held until the test has the fast one from a poll.
  testing::RequestGate slow_answer(0);
  server.route("GET", "/fast", FakeResponse::text(200, "fast"));
  server.route("GET", "/slow", slow_answer.hold(FakeResponse::text(200, "slow")));
  HttpBatch batch(client);
  auto slow = batch.add(get("/slow"));
  auto fast = batch.add(get("/fast"));
  std::vector<HttpBatch::Id> order;
  bool fast_came_alone = false;
  auto start = Clock::now();
  while (batch.pending() > 0 && Clock::now() - start < 60s) {
    for (auto& f : batch.poll(20ms)) {
      ASSERT_TRUE(f.result);
      order.push_back(f.id);
    }
    if (order.size() == 1 && !fast_came_alone) {
      fast_came_alone = batch.pending() == 1;
      slow_answer.open();
    }
  }
  EXPECT_TRUE(fast_came_alone);
  EXPECT_EQ(order, (std::vector<HttpBatch::Id>{fast, slow}));
}

// A poll waiting on slow transfers ends early when the batch is woken from
// another thread or when the watched descriptor becomes readable, and says
// which of the two it was.
TEST_F(HttpBatchTest, BatchPollEndsEarlyForAWakeOrAReadableWatchedDescriptor) {
  server.route("GET", "/slow", FakeResponse::text(200, "slow").after(120s));
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  for (const bool by_wake : {true, false}) {
    SCOPED_TRACE(by_wake);
    HttpBatch batch(client);
    batch.add(get("/slow"));
    EXPECT_TRUE(batch.poll(0ms, fds[0]).empty());  // the request goes out
    std::thread other([&] {
      std::this_thread::sleep_for(300ms);  // after any early timer of curl's own
      if (by_wake) {
        batch.wake();
      } else {
        ASSERT_EQ(::write(fds[1], "k", 1), 1);
      }
    });
    const auto start = Clock::now();
    std::vector<HttpBatch::Finished> finished;
    // (A poll that ended for a reason of curl's own before the other thread
    // acted is followed by another.)
    do {
      finished = batch.poll(5s, fds[0]);
    } while (finished.empty() && Clock::now() - start < 1s &&
             (by_wake ? Clock::now() - start < 250ms : !batch.watched_ready()));
    other.join();
    EXPECT_TRUE(finished.empty());
    EXPECT_LT(Clock::now() - start, 60s);  // the answer would take 120 s
    EXPECT_EQ(batch.watched_ready(), !by_wake);
    EXPECT_EQ(batch.pending(), 1u);
  }
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
}  // namespace brv::api
