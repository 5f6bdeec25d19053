#include "api/http_client.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "api/http_batch.h"
#include "support/api_clients.h"
#include "support/fake_brivel.h"
#include "support/raw_http_server.h"
#include "support/temp_dir.h"

namespace brv::api {
namespace {

using namespace std::chrono_literals;
using testing::FakeBrivel;
using testing::FakeResponse;

using Clock = std::chrono::steady_clock;

// The clients are made without proxies, so the proxy variables of the
// surrounding process cannot divert loopback requests.
class HttpClientTest : public ::testing::Test {
protected:
  HttpRequest get(const std::string& path) {
    HttpRequest request;
    request.url = server.url(path);
    return request;
  }

  FakeBrivel server;
  HttpClient client = testing::http_client();
};

TEST_F(HttpClientTest, SendsOnlyTheIdentityHeadersOfItsOwn) {
  struct Case {
    const char* name;
    HttpRequest request;
    std::vector<std::string> header_names;
  };
  HttpRequest get_request = get("/x");
  HttpRequest post_json = get("/x");
  post_json.method = "POST";
  post_json.set_body(R"({"a":1})", "application/json");
  HttpRequest post_bytes = get("/x");
  post_bytes.method = "POST";
  post_bytes.body = "raw";
  HttpRequest post_empty = get("/x");
  post_empty.method = "POST";
  HttpRequest delete_request = get("/x");
  delete_request.method = "DELETE";
  std::vector<Case> cases = {
      {"GET", get_request, {"accept", "brivel-cli-version", "host", "user-agent"}},
      {"POST json", post_json,
       {"accept", "brivel-cli-version", "content-length", "content-type", "host", "user-agent"}},
      {"POST bytes", post_bytes, {"accept", "brivel-cli-version", "content-length", "host", "user-agent"}},
      {"POST empty", post_empty, {"accept", "brivel-cli-version", "content-length", "host", "user-agent"}},
      {"DELETE", delete_request, {"accept", "brivel-cli-version", "host", "user-agent"}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.clear_log();
    auto response = client.send(c.request);
    ASSERT_TRUE(response) << response.error().message;
    auto logged = server.requests();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].method, c.request.method);
    EXPECT_EQ(logged[0].header_names(), c.header_names);
    EXPECT_EQ(logged[0].header("user-agent"), "brv/" BRV_VERSION);
    EXPECT_EQ(logged[0].header("brivel-cli-version"), BRV_VERSION);
    EXPECT_EQ(logged[0].header("accept"), "*/*");
    EXPECT_EQ(logged[0].body, c.request.body.value_or(""));
  }
}

TEST_F(HttpClientTest, SendsCallerHeadersAsGivenIncludingEmptyAndRepeatedOnes) {
  HttpRequest request = get("/x");
  request.header("Brivel-Version", "").header("X-Twice", "1").header("X-Twice", "2");
  HttpHeaders sent;
  request.on_request_head = [&](std::string_view, std::string_view, const HttpHeaders& h) { sent = h; };
  ASSERT_TRUE(client.send(request));
  // The test server drops empty header values, so look at the wire.
  EXPECT_EQ(find_header(sent, "brivel-version"), "");
  auto logged = server.requests().at(0);
  int twice = 0;
  for (const auto& [name, value] : logged.headers) twice += name == "x-twice";
  EXPECT_EQ(twice, 2);
}

TEST_F(HttpClientTest, ReturnsStatusHeadersAndBodyOfAnyStatus) {
  server.route("GET", "/missing",
               FakeResponse::text(404, "no such thing").header("X-Request-Id", "abc"));
  auto response = client.send(get("/missing"));
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 404);
  EXPECT_EQ(response->body, "no such thing");
  EXPECT_EQ(response->header("x-request-id"), "abc");
  EXPECT_EQ(response->header("Content-Type"), "text/plain");
  for (const HttpHeader& h : response->headers) {
    for (char c : h.name) EXPECT_FALSE(c >= 'A' && c <= 'Z') << h.name;
  }
}

TEST_F(HttpClientTest, OverallTimeLimitEndsASlowRequest) {
  server.route("GET", "/slow", FakeResponse::json(200, "{}").after(7s));
  HttpClient limited = testing::http_client(5s);
  auto start = Clock::now();
  auto response = limited.send(get("/slow"));
  auto elapsed = Clock::now() - start;
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().kind, HttpErrorKind::Timeout);
  EXPECT_NE(response.error().message.find("timed out"), std::string::npos) << response.error().message;
  EXPECT_GE(elapsed, 4900ms);
  EXPECT_LT(elapsed, 6500ms);
}

TEST_F(HttpClientTest, RequestTimeLimitCoversTheBodyAndOverridesTheClients) {
  // The head arrives at once; the second line is late.
  server.route("GET", "/stream", FakeResponse::lines({"one", "two"}, 2s));
  HttpRequest request = get("/stream");
  request.timeout = 300ms;
  auto start = Clock::now();
  auto response = client.send(request);
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().kind, HttpErrorKind::Timeout);
  EXPECT_LT(Clock::now() - start, 1500ms);
}

TEST_F(HttpClientTest, FollowsTenRedirectsButNotEleven) {
  for (int i = 0; i < 11; ++i) {
    server.route("GET", "/hop/" + std::to_string(i),
                 FakeResponse::redirect(i % 2 == 0 ? 302 : 307, "/hop/" + std::to_string(i + 1)));
  }
  for (int last = 9; last <= 10; ++last) {
    server.route("GET", "/hop/" + std::to_string(last + 1), FakeResponse::text(200, "arrived"));
  }
  // /hop/0 .. /hop/9 redirect (10 hops) to /hop/10.
  server.route("GET", "/hop/10", FakeResponse::text(200, "arrived"));
  auto ten = client.send(get("/hop/0"));
  ASSERT_TRUE(ten) << ten.error().message;
  EXPECT_EQ(ten->status, 200);
  EXPECT_EQ(ten->body, "arrived");
  EXPECT_EQ(ten->url, server.url("/hop/10"));

  // From /hop/-1 it takes 11.
  server.route("GET", "/hop/-1", FakeResponse::redirect(301, "/hop/0"));
  auto eleven = client.send(get("/hop/-1"));
  ASSERT_FALSE(eleven);
  EXPECT_EQ(eleven.error().kind, HttpErrorKind::TooManyRedirects);
}

TEST_F(HttpClientTest, RefusesRedirectsToOtherSchemes) {
  for (const char* target : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/"}) {
    SCOPED_TRACE(target);
    server.route("GET", "/away", FakeResponse::redirect(302, target));
    auto response = client.send(get("/away"));
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().kind, HttpErrorKind::Protocol) << response.error().message;
  }
}

TEST_F(HttpClientTest, DropsTheAuthorizationHeaderWhenRedirectedToAnotherHost) {
  server.route("GET", "/here", FakeResponse::redirect(302, "http://localhost:" + std::to_string(server.port()) + "/there"));
  server.route("GET", "/there", FakeResponse::text(200, "ok"));
  HttpRequest request = get("/here");
  request.header("Authorization", "Bearer secret");
  auto response = client.send(request);
  ASSERT_TRUE(response) << response.error().message;
  auto here = server.requests_to("/here");
  auto there = server.requests_to("/there");
  ASSERT_EQ(here.size(), 1u);
  ASSERT_EQ(there.size(), 1u);
  EXPECT_EQ(here[0].header("authorization"), "Bearer secret");
  EXPECT_EQ(there[0].header("authorization"), std::nullopt);
}

TEST_F(HttpClientTest, ReusesTheConnectionForSequentialRequests) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(client.send(get("/x")));
  HttpClient copy = client;
  ASSERT_TRUE(copy.send(get("/x")));
  auto logged = server.requests();
  ASSERT_EQ(logged.size(), 4u);
  for (const auto& r : logged) EXPECT_EQ(r.remote_port, logged[0].remote_port);
}

// The hook runs once, when the request has gone out on the kept connection
// and before its answer (held back by the server) has come.
TEST_F(HttpClientTest, SentHookRunsOnceTheRequestIsOutAndBeforeTheAnswer) {
  server.route("POST", "/slow", FakeResponse::json(200, "{}").after(300ms));
  ASSERT_TRUE(client.send(get("/x")));
  HttpRequest request = get("/slow");
  request.method = "POST";
  request.body = "b";
  int calls = 0;
  bool received = false;
  bool answered = true;
  request.on_sent = [&] {
    ++calls;
    received = server.wait_for_requests(2, 5000ms);
    answered = server.wait_for_responses(2, 0ms);
  };
  auto response = client.send(request);
  ASSERT_TRUE(response) << response.error().message;
  EXPECT_EQ(response->body, "{}");
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(received);
  EXPECT_FALSE(answered);
}

TEST_F(HttpClientTest, StreamsLinesAsTheyArrive) {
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

TEST_F(HttpClientTest, ReadLineHandlesCarriageReturnsAndAFinalLineWithoutNewline) {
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
// read from it.
TEST_F(HttpClientTest, ReadBodyOfUnknownLengthKeepsEveryByteInOrder) {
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
  }
}

TEST_F(HttpClientTest, ReadLineRefusesALineLongerThanItsCap) {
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

TEST_F(HttpClientTest, DroppingAnUnreadStreamLeavesTheClientUsable) {
  server.route("GET", "/endless", FakeResponse::lines({"1", "2", "3"}, 5s));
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
  EXPECT_LT(Clock::now() - start, 1s);
}

TEST_F(HttpClientTest, SendsMultipartFormsWithTheFileStreamedFromDisk) {
  testing::TempDir dir;
  std::string content(200000, 'z');
  content[0] = '\0';
  testing::write_file(dir / "archive.tar.gz", content);
  HttpRequest request = get("/upload");
  request.method = "POST";
  request.multipart.push_back(MultipartPart::text("key", "uploads/1"));
  request.multipart.push_back(MultipartPart::bytes("manifest", "{}", "manifest.json", "application/json"));
  request.multipart.push_back(
      MultipartPart::from_file("file", dir / "archive.tar.gz", "archive.tar.gz", "application/gzip"));
  ASSERT_TRUE(client.send(request));
  auto logged = server.requests().at(0);
  ASSERT_EQ(logged.parts.size(), 3u);
  EXPECT_EQ(logged.parts[0].name, "key");
  EXPECT_EQ(logged.parts[0].content, "uploads/1");
  EXPECT_EQ(logged.parts[0].file_name, std::nullopt);
  EXPECT_EQ(logged.parts[0].content_type, std::nullopt);
  EXPECT_EQ(logged.parts[1].file_name, "manifest.json");
  EXPECT_EQ(logged.parts[2].name, "file");
  EXPECT_EQ(logged.parts[2].file_name, "archive.tar.gz");
  EXPECT_EQ(logged.parts[2].content_type, "application/gzip");
  EXPECT_EQ(logged.parts[2].content, content);
  EXPECT_EQ(logged.header("expect"), std::nullopt);
  EXPECT_EQ(logged.header("content-type")->rfind("multipart/form-data; boundary=", 0), 0u);
}

TEST_F(HttpClientTest, RejectsRequestsThatCannotBeBuiltWithoutSendingThem) {
  struct Case {
    const char* name;
    std::function<void(HttpRequest&)> edit;
  };
  std::vector<Case> cases = {
      {"no scheme", [](HttpRequest& r) { r.url = "127.0.0.1/x"; }},
      {"not a URL", [](HttpRequest& r) { r.url = "http://exa mple.com/"; }},
      {"ftp", [](HttpRequest& r) { r.url = "ftp://127.0.0.1/x"; }},
      {"file", [](HttpRequest& r) { r.url = "file:///etc/passwd"; }},
      {"header name with space", [](HttpRequest& r) { r.header("Bad Name", "v"); }},
      {"header value with line break", [](HttpRequest& r) { r.header("Authorization", "Bearer a\r\nX-Injected: 1"); }},
      {"method with space", [](HttpRequest& r) { r.method = "GET X"; }},
      {"missing upload file", [](HttpRequest& r) {
         r.method = "POST";
         r.multipart.push_back(MultipartPart::from_file("file", "/nonexistent/a.bin", "a.bin", "application/octet-stream"));
       }},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpRequest request = get("/x");
    c.edit(request);
    auto checked = check_request(request);
    ASSERT_TRUE(checked.has_value());
    EXPECT_EQ(checked->kind, HttpErrorKind::Build);
    auto response = client.send(request);
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().kind, HttpErrorKind::Build);
  }
  EXPECT_EQ(server.request_count(), 0u);
}

// A checker that keeps the last URL it accepted still refuses every bad
// request after it, including one to that very URL with a bad header.
TEST_F(HttpClientTest, ARequestCheckerReusedAcrossRequestsRefusesWhatCheckRequestRefuses) {
  const std::vector<std::function<void(HttpRequest&)>> bad = {
      [](HttpRequest& r) { r.url = "127.0.0.1/x"; },
      [](HttpRequest& r) { r.url = "ftp://127.0.0.1/x"; },
      [](HttpRequest& r) { r.url = "http://exa mple.com/"; },
      [](HttpRequest& r) { r.header("Bad Name", "v"); },
      [](HttpRequest& r) { r.method = "GET X"; },
  };
  RequestChecker checker;
  const HttpRequest good = get("/x");
  EXPECT_FALSE(checker.check(good).has_value());
  for (std::size_t i = 0; i < bad.size(); ++i) {
    SCOPED_TRACE(i);
    HttpRequest request = get("/x");
    bad[i](request);
    auto refused = checker.check(request);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->kind, HttpErrorKind::Build);
    EXPECT_EQ(refused->message, check_request(request)->message);
    EXPECT_FALSE(checker.check(good).has_value());
  }
}

TEST_F(HttpClientTest, ReportsARefusedConnection) {
  int port = server.port();
  HttpRequest request;
  {
    FakeBrivel gone;
    port = gone.port();
  }
  request.url = "http://127.0.0.1:" + std::to_string(port) + "/x";
  auto response = client.send(request);
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().kind, HttpErrorKind::Connect);
  EXPECT_FALSE(response.error().message.empty());
  EXPECT_EQ(response.error().source()->text(), response.error().message);
}

TEST_F(HttpClientTest, PostIsFollowedAsGetAfter303ButKeptAfter307) {
  server.route("POST", "/see-other", FakeResponse::redirect(303, "/target"));
  server.route("POST", "/temporary", FakeResponse::redirect(307, "/target"));
  server.route("*", "/target", FakeResponse::text(200, "ok"));
  for (auto [path, method, body] : {std::tuple{"/see-other", "GET", ""}, std::tuple{"/temporary", "POST", "{}"}}) {
    SCOPED_TRACE(path);
    server.clear_log();
    HttpRequest request = get(path);
    request.method = "POST";
    request.set_body("{}", "application/json");
    ASSERT_TRUE(client.send(request));
    auto target = server.requests_to("/target");
    ASSERT_EQ(target.size(), 1u);
    EXPECT_EQ(target[0].method, method);
    EXPECT_EQ(target[0].body, body);
  }
}

TEST_F(HttpClientTest, RequestHeadHookSeesTheHeadersAsSent) {
  HttpRequest request = get("/x");
  request.method = "POST";
  request.header("Authorization", "Bearer t").set_body("{}", "application/json");
  std::vector<std::string> methods;
  HttpHeaders seen;
  std::string seen_url;
  request.on_request_head = [&](std::string_view method, std::string_view url, const HttpHeaders& headers) {
    methods.emplace_back(method);
    seen_url = url;
    seen = headers;
  };
  ASSERT_TRUE(client.send(request));
  EXPECT_EQ(methods, std::vector<std::string>{"POST"});
  EXPECT_EQ(seen_url, server.url("/x"));
  EXPECT_EQ(find_header(seen, "authorization"), "Bearer t");
  EXPECT_EQ(find_header(seen, "content-type"), "application/json");
  EXPECT_EQ(find_header(seen, "user-agent"), "brv/" BRV_VERSION);
}

TEST_F(HttpClientTest, ABodyCutOffAfterTheHeadFailsItsReadNotTheOpen) {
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

TEST_F(HttpClientTest, NoHeadAtAllIsAFailureOfTheOpen) {
  testing::RawHttpServer raw("");
  HttpRequest request;
  request.url = raw.base_url() + "/x";
  auto opened = client.open(request);
  ASSERT_FALSE(opened);
  EXPECT_NE(opened.error().kind, HttpErrorKind::Build);
}

TEST_F(HttpClientTest, ConcurrentRequestsFromSeveralThreadsShareOneClient) {
  server.route("GET", "/slow", FakeResponse::text(200, "done").after(300ms));
  std::atomic<int> ok{0};
  auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&] {
      auto r = client.send(get("/slow"));
      if (r && r->body == "done") ++ok;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(ok, 4);
  EXPECT_LT(Clock::now() - start, 1000ms);
}

TEST_F(HttpClientTest, BatchRunsRequestsTogetherAndKeepsTheirOrder) {
  server.route("GET", "/a", FakeResponse::text(200, "a").after(400ms));
  server.route("GET", "/b", FakeResponse::text(201, "b").after(200ms));
  server.route("GET", "/c", FakeResponse::text(500, "c").after(300ms));
  HttpRequest bad = get("/x");
  bad.url = "nonsense";
  auto start = Clock::now();
  HttpBatch batch(client);
  for (HttpRequest request : {get("/a"), get("/b"), bad, get("/c")}) batch.add(std::move(request));
  std::vector<HttpResult<HttpResponse>> results;
  for (HttpBatch::Finished& finished : batch.wait_all()) results.push_back(std::move(finished.result));
  EXPECT_LT(Clock::now() - start, 800ms);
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

TEST_F(HttpClientTest, BatchPollReturnsFinishedRequestsWithoutBlocking) {
  server.route("GET", "/fast", FakeResponse::text(200, "fast"));
  server.route("GET", "/slow", FakeResponse::text(200, "slow").after(500ms));
  HttpBatch batch(client);
  auto slow = batch.add(get("/slow"));
  auto fast = batch.add(get("/fast"));
  std::vector<HttpBatch::Id> order;
  auto start = Clock::now();
  while (batch.pending() > 0 && Clock::now() - start < 3s) {
    auto poll_start = Clock::now();
    for (auto& f : batch.poll(20ms)) {
      ASSERT_TRUE(f.result);
      order.push_back(f.id);
    }
    EXPECT_LT(Clock::now() - poll_start, 300ms);
  }
  EXPECT_EQ(order, (std::vector<HttpBatch::Id>{fast, slow}));
}

// A poll waiting on slow transfers ends early when the batch is woken from
// another thread or when the watched descriptor becomes readable, and says
// which of the two it was.
TEST_F(HttpClientTest, BatchPollEndsEarlyForAWakeOrAReadableWatchedDescriptor) {
  server.route("GET", "/slow", FakeResponse::text(200, "slow").after(3s));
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
    EXPECT_LT(Clock::now() - start, 1500ms);  // the answer would take 3 s
    EXPECT_EQ(batch.watched_ready(), !by_wake);
    EXPECT_EQ(batch.pending(), 1u);
  }
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
}  // namespace brv::api
