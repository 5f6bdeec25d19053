// Sending with the HTTP client: the headers it adds, time limits, redirects,
// connection reuse, multipart bodies and the hooks around a request.

#include "api/http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "support/request_gate.h"
#include "support/temp_dir.h"
#include "unit/api/http_client_fixture.h"

namespace brv::api {
namespace {

using namespace std::chrono_literals;
using testing::FakeBrivel;
using testing::FakeResponse;

using Clock = std::chrono::steady_clock;

class HttpClientTest : public HttpClientFixture {};

// Each case lists every header name the server should see, so any extra header the client added
// fails it: content-type only when set_body gave one, content-length for every POST, even an empty
// one.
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
    // The log is cleared for each case so logged[0] is that case's request.
    server.clear_log();
    auto response = client.send(c.request);
    ASSERT_TRUE(response) << response.error().message;
    auto logged = server.requests();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].method, c.request.method);
    EXPECT_EQ(logged[0].header_names(), c.header_names);
    // BRV_VERSION is a string literal, so "brv/" BRV_VERSION joins into one string at compile
    // time.
    EXPECT_EQ(logged[0].header("user-agent"), "brv/" BRV_VERSION);
    EXPECT_EQ(logged[0].header("brivel-cli-version"), BRV_VERSION);
    EXPECT_EQ(logged[0].header("accept"), "*/*");
    // A request without a body is compared with the empty string.
    EXPECT_EQ(logged[0].body, c.request.body.value_or(""));
  }
}

TEST_F(HttpClientTest, SendsCallerHeadersAsGivenIncludingEmptyAndRepeatedOnes) {
  HttpRequest request = get("/x");
  // header() returns the request, so the calls chain: one header with an empty value and one name
  // given twice.
  request.header("Brivel-Version", "").header("X-Twice", "1").header("X-Twice", "2");
  HttpHeaders sent;
  // The hook receives the headers as they were sent, including the empty value that the server's
  // log would lose.
  request.on_request_head = [&](std::string_view, std::string_view, const HttpHeaders& h) { sent = h; };
  ASSERT_TRUE(client.send(request));
  // The test server drops empty header values, so look at the wire.
  EXPECT_EQ(find_header(sent, "brivel-version"), "");
  auto logged = server.requests().at(0);
  int twice = 0;
  // Logged names are lower-case, so both "X-Twice" headers count here.
  for (const auto& [name, value] : logged.headers) twice += name == "x-twice";
  EXPECT_EQ(twice, 2);
}

// A 404 is still a returned response, not a failed send.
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
    // The response keeps every header name in lower case, while header() finds names in any case.
    for (char c : h.name) EXPECT_FALSE(c >= 'A' && c <= 'Z') << h.name;
  }
}

TEST_F(HttpClientTest, OverallTimeLimitEndsASlowRequest) {
  // The answer would come long after the limit, however slow the machine.
  server.route("GET", "/slow", FakeResponse::json(200, "{}").after(120s));
  // This client gets an overall limit of 5 s, far below the 120 s delay.
  HttpClient limited = testing::http_client(5s);
  auto start = Clock::now();
  auto response = limited.send(get("/slow"));
  auto elapsed = Clock::now() - start;
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().kind, HttpErrorKind::Timeout);
  EXPECT_NE(response.error().message.find("timed out"), std::string::npos) << response.error().message;
  // At least 4.9 s passed, so it was the 5 s limit that ended the request and not some earlier
  // failure.
  EXPECT_GE(elapsed, 4900ms);
}

TEST_F(HttpClientTest, RequestTimeLimitCoversTheBodyAndOverridesTheClients) {
  // The head arrives at once; the second line would come long after the
  // request's limit (and within the client's).
  server.route("GET", "/stream", FakeResponse::lines({"one", "two"}, 60s));
  HttpRequest request = get("/stream");
  // The request's own 300 ms limit applies instead of the client's and also covers the time spent
  // reading the body.
  request.timeout = 300ms;
  auto response = client.send(request);
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().kind, HttpErrorKind::Timeout);
}

TEST_F(HttpClientTest, FollowsTenRedirectsButNotEleven) {
  // The hops alternate between 302 and 307, so both kinds count toward the limit.
  for (int i = 0; i < 11; ++i) {
    server.route("GET", "/hop/" + std::to_string(i),
                 FakeResponse::redirect(i % 2 == 0 ? 302 : 307, "/hop/" + std::to_string(i + 1)));
  }
  for (int last = 9; last <= 10; ++last) {
    server.route("GET", "/hop/" + std::to_string(last + 1), FakeResponse::text(200, "arrived"));
  }
  // /hop/0 .. /hop/9 redirect (10 hops) to /hop/10.
  server.route("GET", "/hop/10", FakeResponse::text(200, "arrived"));
  // Starting at /hop/0 takes ten redirects, which are followed to the end.
  auto ten = client.send(get("/hop/0"));
  ASSERT_TRUE(ten) << ten.error().message;
  EXPECT_EQ(ten->status, 200);
  EXPECT_EQ(ten->body, "arrived");
  EXPECT_EQ(ten->url, server.url("/hop/10"));

  // From /hop/-1 it takes 11.
  server.route("GET", "/hop/-1", FakeResponse::redirect(301, "/hop/0"));
  // One more hop in front makes eleven, which ends in TooManyRedirects.
  auto eleven = client.send(get("/hop/-1"));
  ASSERT_FALSE(eleven);
  EXPECT_EQ(eleven.error().kind, HttpErrorKind::TooManyRedirects);
}

TEST_F(HttpClientTest, RefusesRedirectsToOtherSchemes) {
  // None of these targets is HTTP, and each redirect ends in a Protocol error instead of being
  // followed.
  for (const char* target : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/"}) {
    SCOPED_TRACE(target);
    server.route("GET", "/away", FakeResponse::redirect(302, target));
    auto response = client.send(get("/away"));
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().kind, HttpErrorKind::Protocol) << response.error().message;
  }
}

TEST_F(HttpClientTest, DropsTheAuthorizationHeaderWhenRedirectedToAnotherHost) {
  // localhost reaches the same server on the same port, but under a different host name, which is
  // enough to count as another host.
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
  // nullopt means the header was not sent at all, not that it was sent empty.
  EXPECT_EQ(there[0].header("authorization"), std::nullopt);
}

TEST_F(HttpClientTest, ReusesTheConnectionForSequentialRequests) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(client.send(get("/x")));
  // The copy's request reaches the server from the same client port, so copies of a client share
  // its kept connection.
  HttpClient copy = client;
  ASSERT_TRUE(copy.send(get("/x")));
  auto logged = server.requests();
  ASSERT_EQ(logged.size(), 4u);
  // The same client-side port on all four requests means a single TCP connection carried them.
  for (const auto& r : logged) EXPECT_EQ(r.remote_port, logged[0].remote_port);
}

// The hook runs once, when the request has gone out on the kept connection
// and before its answer (held back by the server) has come.
TEST_F(HttpClientTest, SentHookRunsOnceTheRequestIsOutAndBeforeTheAnswer) {
  server.route("POST", "/slow", FakeResponse::json(200, "{}").after(300ms));
  // This first request opens the connection that the slow request then reuses.
  ASSERT_TRUE(client.send(get("/x")));
  HttpRequest request = get("/slow");
  request.method = "POST";
  request.body = "b";
  int calls = 0;
  bool received = false;
  // answered starts as true, so if the hook never ran the final check would fail.
  bool answered = true;
  request.on_sent = [&] {
    ++calls;
    // Two requests, the warm-up and this one, must have reached the server while the hook runs.
    received = server.wait_for_requests(2, 5000ms);
    // A 0 ms wait checks at once that the second response, held back 300 ms, has not gone out.
    answered = server.wait_for_responses(2, 0ms);
  };
  auto response = client.send(request);
  ASSERT_TRUE(response) << response.error().message;
  EXPECT_EQ(response->body, "{}");
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(received);
  EXPECT_FALSE(answered);
}

TEST_F(HttpClientTest, SendsMultipartFormsWithTheFileStreamedFromDisk) {
  testing::TempDir dir;
  std::string content(200000, 'z');
  // A leading NUL byte in 200000 bytes shows that file content travels as raw bytes and is not cut
  // at the first zero.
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
  // No "Expect" header was sent with the upload.
  EXPECT_EQ(logged.header("expect"), std::nullopt);
  // rfind at 0 checks that the content type starts with the multipart prefix; the boundary itself
  // varies.
  EXPECT_EQ(logged.header("content-type")->rfind("multipart/form-data; boundary=", 0), 0u);
}

TEST_F(HttpClientTest, ReportsARefusedConnection) {
  int port = server.port();
  HttpRequest request;
  {
    // The server created in this block is destroyed at its end, leaving its port with no listener.
    FakeBrivel gone;
    port = gone.port();
  }
  request.url = "http://127.0.0.1:" + std::to_string(port) + "/x";
  auto response = client.send(request);
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().kind, HttpErrorKind::Connect);
  EXPECT_FALSE(response.error().message.empty());
  // The error's source gives the same text as its message.
  EXPECT_EQ(response.error().source()->text(), response.error().message);
}

TEST_F(HttpClientTest, PostIsFollowedAsGetAfter303ButKeptAfter307) {
  server.route("POST", "/see-other", FakeResponse::redirect(303, "/target"));
  server.route("POST", "/temporary", FakeResponse::redirect(307, "/target"));
  server.route("*", "/target", FakeResponse::text(200, "ok"));
  // After 303 the target gets a GET with no body; after 307 it gets the original POST with its
  // body.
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
  // The hook ran exactly once, for the POST.
  EXPECT_EQ(methods, std::vector<std::string>{"POST"});
  EXPECT_EQ(seen_url, server.url("/x"));
  EXPECT_EQ(find_header(seen, "authorization"), "Bearer t");
  EXPECT_EQ(find_header(seen, "content-type"), "application/json");
  EXPECT_EQ(find_header(seen, "user-agent"), "brv/" BRV_VERSION);
}

TEST_F(HttpClientTest, ConcurrentRequestsFromSeveralThreadsShareOneClient) {
  // No answer before all four requests are in.
  testing::RequestGate all(4);
  server.route("GET", "/slow", all.hold(FakeResponse::text(200, "done")));
  std::atomic<int> ok{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&] {
      auto r = client.send(get("/slow"));
      if (r && r->body == "done") ++ok;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(ok, 4);
  EXPECT_TRUE(all.met());
}

}  // namespace
}  // namespace brv::api
