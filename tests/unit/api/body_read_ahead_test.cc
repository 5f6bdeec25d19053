#include "api/body_read_ahead.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "support/api_clients.h"
#include "support/fake_brivel.h"
#include "support/raw_http_server.h"

namespace brv::api {
namespace {

using namespace std::chrono_literals;
using testing::FakeBrivel;
using testing::FakeResponse;

using Clock = std::chrono::steady_clock;

class BodyReadAheadTest : public ::testing::Test {
protected:
  HttpRequest get(const std::string& url) {
    HttpRequest request;
    request.url = url;
    return request;
  }

  FakeBrivel server;
  HttpClient client = testing::http_client();
};

TEST_F(BodyReadAheadTest, HandsOverTheWholeBodyInOrderThenTheEndForGood) {
  FakeResponse response;
  for (int i = 0; i < 200; ++i) response.chunks.push_back("piece " + std::to_string(i) + std::string(1000, '.') + "\n");
  std::string expected;
  for (const std::string& chunk : response.chunks) expected += chunk;
  server.route("GET", "/body", response);
  auto opened = client.open(get(server.url("/body")));
  ASSERT_TRUE(opened) << opened.error().message;

  BodyReadAhead body(*opened);
  std::string received, chunk;
  for (;;) {
    auto more = body.read_chunk(chunk);
    ASSERT_TRUE(more) << more.error().message;
    if (!*more) break;
    EXPECT_FALSE(chunk.empty());
    received += chunk;
  }
  EXPECT_EQ(received, expected);
  auto again = body.read_chunk(chunk);
  ASSERT_TRUE(again);
  EXPECT_FALSE(*again);
}

TEST_F(BodyReadAheadTest, APieceIsHandedOverAsSoonAsItArrives) {
  server.route("GET", "/slow", FakeResponse::lines({"first", "second", "third"}, 300ms));
  auto opened = client.open(get(server.url("/slow")));
  ASSERT_TRUE(opened);
  BodyReadAhead body(*opened);
  std::string chunk;
  auto more = body.read_chunk(chunk);
  ASSERT_TRUE(more && *more);
  EXPECT_EQ(chunk.substr(0, 6), "first\n");
  const auto first_at = Clock::now();
  std::string rest;
  while ((more = body.read_chunk(chunk)) && *more) rest += chunk;
  ASSERT_TRUE(more);
  // The first piece came out while the server still held back the rest.
  EXPECT_GT(Clock::now() - first_at, 400ms);
  EXPECT_EQ(rest, "second\nthird\n");
}

TEST_F(BodyReadAheadTest, ACutBodyGivesItsBytesThenTheFailureForGood) {
  testing::RawHttpServer raw(testing::RawHttpServer::reply(200, "OK", "application/x-ndjson", 100, "{\"a\":1}\n{\"b\""));
  auto opened = client.open(get(raw.base_url() + "/x"));
  ASSERT_TRUE(opened) << opened.error().message;
  BodyReadAhead body(*opened);
  std::string received, chunk;
  HttpResult<bool> more = true;
  while ((more = body.read_chunk(chunk)) && *more) received += chunk;
  ASSERT_FALSE(more);
  EXPECT_EQ(more.error().kind, HttpErrorKind::Io);
  EXPECT_EQ(received, "{\"a\":1}\n{\"b\"");
  auto again = body.read_chunk(chunk);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().kind, HttpErrorKind::Io);
}

TEST_F(BodyReadAheadTest, DroppingItWhileTheServerIsSilentReturnsAtOnce) {
  // The second line is minutes away, and the drop is awaited for far less:
  // only a drop that waits for the server can miss it, however loaded the
  // machine. The receive would look again on its own only after two
  // minutes, so only the drop's wake-up can end its wait in time.
  server.route("GET", "/endless", FakeResponse::lines({"1", "2", "3"}, 300s));
  {
    auto opened = client.open(get(server.url("/endless")));
    ASSERT_TRUE(opened);
    std::string chunk;
    auto body = std::make_unique<BodyReadAhead>(*opened, 120s);
    auto more = body->read_chunk(chunk);
    ASSERT_TRUE(more && *more);
    EXPECT_EQ(chunk, "1\n");
    // The thread waits for the second line until the drop wakes it.
    std::future<void> dropped = std::async(std::launch::async, [&body] { body.reset(); });
    EXPECT_EQ(dropped.wait_for(60s), std::future_status::ready);
  }
  // The connection was given up cleanly: the client goes on.
  auto next = client.send(get(server.url("/x")));
  ASSERT_TRUE(next) << next.error().message;
  EXPECT_EQ(next->status, 404);
}

}  // namespace
}  // namespace brv::api
