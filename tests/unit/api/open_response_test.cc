// Responses opened as streams: lines as they arrive, whole bodies of
// unknown length, line caps, and bodies cut short.

#include "api/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/raw_http_server.h"
#include "unit/api/http_client_fixture.h"

namespace brv::api {
namespace {

using namespace std::chrono_literals;
using testing::FakeResponse;

using Clock = std::chrono::steady_clock;

class OpenResponseTest : public HttpClientFixture {};

TEST_F(OpenResponseTest, StreamsLinesAsTheyArrive) {
  server.route("POST", "/stream", FakeResponse::lines({R"({"n":1})", R"({"n":2})", "", R"({"n":3})"}, 250ms));
  HttpRequest request = get("/stream");
  request.method = "POST";
  auto opened = client.open(request);
  ASSERT_TRUE(opened) << opened.error().message;
  EXPECT_EQ(opened->status(), 200);
  EXPECT_EQ(opened->header("content-type"), "application/x-ndjson");
  std::string line;
  auto more = opened->read_line(line);
  ASSERT_TRUE(more && *more);
  EXPECT_EQ(line, R"({"n":1})");
  auto first_line_at = Clock::now();
  std::vector<std::string> rest;
  auto end = opened->for_each_line([&](std::string_view l) {
    rest.emplace_back(l);
    return true;
  });
  ASSERT_TRUE(end && *end);
  // The first line was handed over before the rest of the stream existed
  // (two gaps of 250 ms came after it).
  EXPECT_GT(Clock::now() - first_line_at, 300ms);
  EXPECT_EQ(rest, (std::vector<std::string>{R"({"n":2})", "", R"({"n":3})"}));
  auto after = opened->read_line(line);
  ASSERT_TRUE(after);
  EXPECT_FALSE(*after);
}

TEST_F(OpenResponseTest, ReadLineHandlesCarriageReturnsAndAFinalLineWithoutNewline) {
  FakeResponse response;
  response.chunks = {"a\r\nb", "c\n", "last"};
  server.route("GET", "/t", response);
  auto opened = client.open(get("/t"));
  ASSERT_TRUE(opened);
  std::vector<std::string> lines;
  ASSERT_TRUE(opened->for_each_line([&](std::string_view l) {
    lines.emplace_back(l);
    return true;
  }));
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "bc", "last"}));
}

// A body of unknown length (chunked) is taken in blocks while it arrives and
// joined at the end: every byte comes back once and in order, whether it is
// smaller than a block or spans several, and also after a first line was
// read from it; read_through hands the same bytes over as they arrive.
TEST_F(OpenResponseTest, ReadBodyOfUnknownLengthKeepsEveryByteInOrder) {
  for (std::size_t size : {std::size_t{10}, std::size_t{3} * 1024 * 1024 + 12345}) {
    SCOPED_TRACE(size);
    std::string expected = "first line\n";
    for (std::size_t i = 0; expected.size() < size; ++i) expected += std::to_string(i) + (i % 7 == 0 ? "\n" : ",");
    FakeResponse response;
    for (std::size_t at = 0; at < expected.size(); at += 100000) response.chunks.push_back(expected.substr(at, 100000));
    server.route("GET", "/big", response);

    auto whole = client.open(get("/big"));
    ASSERT_TRUE(whole) << whole.error().message;
    auto body = whole->read_body();
    ASSERT_TRUE(body) << body.error().message;
    EXPECT_TRUE(*body == expected);

    auto lined = client.open(get("/big"));
    ASSERT_TRUE(lined) << lined.error().message;
    std::string line;
    auto more = lined->read_line(line);
    ASSERT_TRUE(more && *more);
    EXPECT_EQ(line, "first line");
    auto rest = lined->read_body();
    ASSERT_TRUE(rest) << rest.error().message;
    EXPECT_TRUE(*rest == expected.substr(line.size() + 1));

    // Handed over piece by piece, what came with the head first, then the end.
    auto through = client.open(get("/big"));
    ASSERT_TRUE(through) << through.error().message;
    ASSERT_TRUE(through->read_line(line));
    std::string received;
    auto end = through->read_through([&](std::string_view piece) {
      received += piece;
      return true;
    });
    ASSERT_TRUE(end) << end.error().message;
    EXPECT_TRUE(*end);
    EXPECT_TRUE(received == expected.substr(line.size() + 1));
    auto after = through->read_line(line);
    ASSERT_TRUE(after);
    EXPECT_FALSE(*after);
  }
}

// A taker that answers false ends the transfer there, without waiting for
// the rest of a stream; the client stays usable.
TEST_F(OpenResponseTest, ReadThroughStopsWhenTheTakerSaysSo) {
  server.route("GET", "/endless", FakeResponse::lines({"1", "2", "3"}, 120s));
  auto opened = client.open(get("/endless"));
  ASSERT_TRUE(opened);
  std::string taken;
  auto stopped = opened->read_through([&](std::string_view piece) {
    taken += piece;
    return false;
  });
  ASSERT_TRUE(stopped) << stopped.error().message;
  EXPECT_FALSE(*stopped);
  EXPECT_EQ(taken, "1\n");
  auto next = client.send(get("/x"));
  ASSERT_TRUE(next) << next.error().message;
  EXPECT_EQ(next->status, 404);
}

// A body cut short: the bytes that came, then the failure of the transfer.
TEST_F(OpenResponseTest, ReadThroughOfACutBodyGivesItsBytesThenTheFailure) {
  testing::RawHttpServer raw(testing::RawHttpServer::reply(200, "OK", "application/json", 100, "{\"a\":1}"));
  HttpRequest request;
  request.url = raw.base_url() + "/x";
  auto opened = client.open(request);
  ASSERT_TRUE(opened) << opened.error().message;
  std::string taken;
  auto read = opened->read_through([&](std::string_view piece) {
    taken += piece;
    return true;
  });
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().kind, HttpErrorKind::Io);
  EXPECT_EQ(taken, "{\"a\":1}");
}

// read_through counts what it hands over: a body longer than its limit
// fails with the byte past it (having handed over no more than the limit),
// one that announces more fails before any of it is handed over, and one
// exactly at the limit is whole.
TEST_F(OpenResponseTest, ReadThroughStopsAtItsLimit) {
  constexpr std::size_t kLimit = 2500;
  FakeResponse chunked;
  chunked.chunks = {std::string(1000, 'a'), std::string(1000, 'b'), std::string(1000, 'c')};
  chunked.last_chunk_repeats = 1000;
  server.route("GET", "/long", chunked);
  FakeResponse exact;
  exact.chunks = {std::string(1500, 'a'), std::string(1000, 'b')};
  server.route("GET", "/exact", exact);
  testing::RawHttpServer announced(
      testing::RawHttpServer::reply(200, "OK", "application/json", 99999999999, std::string(100, 'x')));
  const struct {
    std::string url;
    bool whole;
    std::size_t most_taken;
  } cases[] = {
      {server.url("/long"), false, kLimit},
      {announced.base_url() + "/x", false, 0},
      {server.url("/exact"), true, kLimit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    HttpRequest request;
    request.url = c.url;
    auto opened = client.open(request);
    ASSERT_TRUE(opened) << opened.error().message;
    std::size_t taken = 0;
    auto read = opened->read_through([&](std::string_view piece) {
      taken += piece.size();
      return true;
    }, kLimit);
    if (c.whole) {
      ASSERT_TRUE(read) << read.error().message;
      EXPECT_TRUE(*read);
      EXPECT_EQ(taken, kLimit);
      continue;
    }
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().message, "the response body is larger than the limit of 2500 bytes");
    EXPECT_TRUE(read.error().names_limit);
    EXPECT_LE(taken, c.most_taken);
  }
}

// Until a read asks for it, an open response takes in at most one receive
// of its body (the rest waits in the connection, however fast it comes):
// read_through hands that over first, as one piece. What was held back
// then comes whole and in order, to a whole read too.
TEST_F(OpenResponseTest, TheBodyWaitsForItsFirstRead) {
  constexpr std::size_t kReceive = 64 * 1024;
  std::string body;
  for (std::size_t i = 0; body.size() < 8u * 1024 * 1024; ++i) body += std::to_string(i) + ",";
  server.route("GET", "/big", FakeResponse::text(200, body));
  for (const bool piecewise : {true, false}) {
    SCOPED_TRACE(piecewise);
    HttpRequest request = get("/big");
    request.receive_buffer = kReceive;
    auto opened = client.open(request);
    ASSERT_TRUE(opened) << opened.error().message;
    std::string received;
    if (piecewise) {
      std::size_t first_piece = 0;
      auto end = opened->read_through([&](std::string_view piece) {
        if (received.empty()) first_piece = piece.size();
        received += piece;
        return true;
      });
      ASSERT_TRUE(end) << end.error().message;
      EXPECT_LE(first_piece, kReceive);
    } else {
      auto whole = opened->read_body();
      ASSERT_TRUE(whole) << whole.error().message;
      received = std::move(*whole);
    }
    EXPECT_TRUE(received == body) << received.size() << " bytes of " << body.size();
  }
}

TEST_F(OpenResponseTest, ReadLineRefusesALineLongerThanItsCap) {
  FakeResponse response;
  response.chunks = {"short\n", std::string(40, 'x'), std::string(40, 'y') + "\nafter\n"};  // 80 bytes
  server.route("GET", "/t", response);
  auto opened = client.open(get("/t"));
  ASSERT_TRUE(opened);
  std::string line;
  ASSERT_TRUE(opened->read_line(line, 64));
  EXPECT_EQ(line, "short");
  auto failed = opened->read_line(line, 64);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind, HttpErrorKind::Io);
  EXPECT_EQ(failed.error().message, "a line of the response is longer than 64 bytes");
}

TEST_F(OpenResponseTest, DroppingAnUnreadStreamLeavesTheClientUsable) {
  // The rest of the stream would come long after any wait of a loaded machine.
  server.route("GET", "/endless", FakeResponse::lines({"1", "2", "3"}, 120s));
  {
    auto opened = client.open(get("/endless"));
    ASSERT_TRUE(opened);
    std::string line;
    ASSERT_TRUE(opened->read_line(line));
  }
  auto start = Clock::now();
  auto next = client.send(get("/x"));
  ASSERT_TRUE(next) << next.error().message;
  EXPECT_EQ(next->status, 404);
  EXPECT_LT(Clock::now() - start, 60s);
}

TEST_F(OpenResponseTest, ABodyCutOffAfterTheHeadFailsItsReadNotTheOpen) {
  // The head and 20 of the 100 announced bytes arrive in one segment, then
  // the connection closes.
  testing::RawHttpServer raw(
      testing::RawHttpServer::reply(200, "OK", "application/json", 100, "{\"a\":1}\n{\"b\":2}\n{\"c\""));
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE(run);
    HttpRequest request;
    request.url = raw.base_url() + "/x";

    auto whole = client.open(request);
    ASSERT_TRUE(whole) << whole.error().message;
    EXPECT_EQ(whole->status(), 200);
    EXPECT_EQ(whole->header("content-type"), "application/json");
    auto body = whole->read_body();
    ASSERT_FALSE(body);
    EXPECT_EQ(body.error().kind, HttpErrorKind::Io);

    // Read by lines, the complete lines come first, then the failure.
    auto lined = client.open(request);
    ASSERT_TRUE(lined) << lined.error().message;
    std::vector<std::string> lines;
    auto read = lined->for_each_line([&](std::string_view line) {
      lines.emplace_back(line);
      return true;
    });
    ASSERT_FALSE(read);
    EXPECT_EQ(lines, (std::vector<std::string>{R"({"a":1})", R"({"b":2})"}));

    // The whole-response form reports it as a failure of the transfer.
    auto sent = client.send(request);
    ASSERT_FALSE(sent);
    EXPECT_EQ(sent.error().kind, HttpErrorKind::Io);
  }
}

TEST_F(OpenResponseTest, NoHeadAtAllIsAFailureOfTheOpen) {
  testing::RawHttpServer raw("");
  HttpRequest request;
  request.url = raw.base_url() + "/x";
  auto opened = client.open(request);
  ASSERT_FALSE(opened);
  EXPECT_NE(opened.error().kind, HttpErrorKind::Build);
}

}  // namespace
}  // namespace brv::api
