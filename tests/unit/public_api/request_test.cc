/*
 * Tests send_public_api_request and its batch form (add_public_api_request with
 * public_api_batch_response). Three servers are used: a fake server that logs requests, a raw
 * server that records request lines, and a one-shot socket server that keeps the request head as
 * it arrived. Each test builds a request through the fixture's request helper (token "tok", a
 * fixed version, a base URL with a trailing slash) and sends it through the shared client. Checks
 * cover what reached the wire: method, target and query, the fixed authorization and version
 * headers, and a JSON or multipart body. For each failing stage, the tests check the error kind,
 * message and exit code. Trace tests capture the tracer to a file and compare its exact lines,
 * including redaction.
 */
#include "public_api/request.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include <cstdio>
#include <cstdlib>

#include "support/api_clients.h"
#include "support/captured_file.h"
#include "support/fake_brivel.h"
#include "support/raw_http_server.h"
#include "support/temp_dir.h"

namespace brv::public_api {
namespace {


using testing::FakeBrivel;
using testing::FakeResponse;
using testing::LoggedRequest;


// Answers one request with 200 and keeps its head as it came off the wire
// (the fake server's HTTP library drops headers with empty values).
class OneShotServer {
public:
  // The socket address is zero-initialized, so sin_port is 0 and the kernel picks a free loopback
  // port; getsockname then reads that port back.
  OneShotServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener_, 1);
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // The thread serves exactly one connection. It reads until the blank line that ends the head,
    // answers 200 with "{}" and closes, without reading any request body.
    thread_ = std::thread([this] {
      int client = ::accept(listener_, nullptr, nullptr);
      // accept also returns an error when the destructor shuts the listener down with no client,
      // which lets the thread end.
      if (client < 0) return;
      char buffer[4096];
      // Reading stops at the end of the head, or at EOF or a read error, leaving whatever head had
      // arrived.
      while (head_.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = ::read(client, buffer, sizeof buffer);
        if (n <= 0) break;
        head_.append(buffer, static_cast<std::size_t>(n));
      }
      // Content-Length 2 matches the two-byte "{}" body. sizeof answer - 1 leaves out the array's
      // terminating zero.
      const char answer[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}";
      (void)!::write(client, answer, sizeof answer - 1);
      ::close(client);
    });
  }
  // The shutdown must come before join. It wakes a pending accept, so a test that never sends a
  // request does not hang here.
  ~OneShotServer() {
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
  }
  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Valid once the request has been answered.
  const std::string& head() const { return head_; }

private:
  int listener_ = -1;
  int port_ = 0;
  std::string head_;
  std::thread thread_;
};

// The fallback answers every unrouted request with 200 {"ok":true}, so tests only route the paths
// whose status matters.
class PublicApiRequestTest : public ::testing::Test {
protected:
  PublicApiRequestTest() {
    server_.set_fallback(FakeResponse::json(200, R"({"ok":true})"));
  }

  PublicApiRequest request(std::string method, std::string path) const {
    PublicApiRequest r;
    r.method = std::move(method);
    r.path = std::move(path);
    // The base URL ends in "/" and paths may start with or without "/", yet every expected target
    // has a single leading slash.
    r.base_url = server_.base_url() + "/";
    r.token = "tok";
    r.version = "2026-03-11";
    return r;
  }

  Result<api::OpenResponse> send(PublicApiRequest r) { return send_public_api_request(client_, std::move(r)); }

  // Collecting every value for a name makes duplicate headers visible. Logged names are compared
  // in lower case.
  std::vector<std::string> values(const LoggedRequest& logged, std::string_view name) {
    std::vector<std::string> out;
    for (const auto& [n, v] : logged.headers) {
      if (n == name) out.push_back(v);
    }
    return out;
  }

  FakeBrivel server_;
  api::HttpClient client_ = testing::http_client();
  testing::TempDir tmp_;
};

// Expected results: a space in an added query value becomes "+". A trailing slash and surrounding
// spaces in the path are dropped. Query text already in the path stays, and added pairs follow it.
// JSON body keys come out sorted, so {"z",..,"a"} sends a before z. An empty object is still sent
// as "{}" with a JSON content type. A caller's Content-Type replaces the default instead of being
// added. No body means no content-type header.
TEST_F(PublicApiRequestTest, SendsMethodPathQueryFixedHeadersAndJsonBody) {
  struct Case {
    PublicApiRequest request;
    const char* method;
    const char* target;
    const char* body;
    const char* content_type;
  };
  auto with_query = request("GET", "v1/pages/");
  with_query.query = {{"filter", "a b"}, {"name", "\xc3\xa4"}};
  auto carried = request("GET", "/v1/pages?page=2");
  carried.query = {{"filter", "a b"}};
  auto post = request("POST", " /v1/pages ");
  post.body = nlohmann::json::parse(R"({"z":1,"a":{"c":[1,2.5,"x"],"b":null}})");
  auto patch = request("PATCH", "/v1/pages/p1");
  patch.body = nlohmann::json::object();
  auto plain = request("PUT", "/v1/pages/p1");
  plain.body = nlohmann::json{{"x", 1}};
  plain.headers = {{"Content-Type", "text/plain"}};
  Case cases[] = {
      {with_query, "GET", "/v1/pages?filter=a+b&name=%C3%A4", "", nullptr},
      {carried, "GET", "/v1/pages?page=2&filter=a+b", "", nullptr},
      {post, "POST", "/v1/pages", R"({"a":{"b":null,"c":[1,2.5,"x"]},"z":1})", "application/json"},
      {patch, "PATCH", "/v1/pages/p1", "{}", "application/json"},
      {plain, "PUT", "/v1/pages/p1", R"({"x":1})", "text/plain"},
      {request("DELETE", "/v1/pages/p1"), "DELETE", "/v1/pages/p1", "", nullptr},
  };
  for (Case& c : cases) {
    // Clearing the log per case makes the request_count of 1 and requests().at(0) refer to this
    // case only.
    server_.clear_log();
    auto response = send(c.request);
    ASSERT_TRUE(response) << c.target << ": " << response.error().message();
    EXPECT_EQ(response->read_body().value(), R"({"ok":true})");
    ASSERT_EQ(server_.request_count(), 1u);
    LoggedRequest logged = server_.requests().at(0);
    EXPECT_EQ(logged.method, c.method);
    EXPECT_EQ(logged.target, c.target);
    EXPECT_EQ(logged.body, c.body) << c.target;
    // Exactly one authorization header is expected per request.
    EXPECT_EQ(values(logged, "authorization"), std::vector<std::string>{"Bearer tok"});
    EXPECT_EQ(logged.header("brivel-version"), "2026-03-11");
    EXPECT_EQ(values(logged, "content-type"),
              c.content_type ? std::vector<std::string>{c.content_type} : std::vector<std::string>{})
        << c.target;
  }
}

// The one-shot server is used because the fake server drops empty-valued headers. Even with an
// empty token and version, both header lines must reach the wire.
TEST_F(PublicApiRequestTest, AnEmptyTokenAndVersionAreStillSent) {
  OneShotServer raw;
  auto r = request("GET", "/v1/users/me");
  r.base_url = raw.base_url();
  r.token = "";
  r.version = "";
  auto response = send(r);
  ASSERT_TRUE(response) << response.error().message();
  EXPECT_EQ(response->read_body().value(), "{}");
  EXPECT_NE(raw.head().find("\r\nAuthorization: Bearer \r\n"), std::string::npos) << raw.head();
  EXPECT_NE(raw.head().find("\r\nBrivel-Version:"), std::string::npos) << raw.head();
}

// Extra headers are appended, not merged. A caller's Authorization arrives after the fixed one, so
// the server sees two values in that order.
TEST_F(PublicApiRequestTest, ExtraHeadersAreAddedAfterTheFixedOnes) {
  auto r = request("GET", "/v1/x");
  r.headers = {{"Authorization", "Bearer other"}, {"X-Trace", "1"}};
  ASSERT_TRUE(send(r));
  LoggedRequest logged = server_.requests().at(0);
  EXPECT_EQ(values(logged, "authorization"), (std::vector<std::string>{"Bearer tok", "Bearer other"}));
  EXPECT_EQ(logged.header("x-trace"), "1");
}

// A header name with a space, a header value containing CRLF, and a token containing a newline are
// all refused while the request is built. Each gives a Network error with a source, and the server
// sees no request.
TEST_F(PublicApiRequestTest, AnInvalidHeaderFailsToBuildAndNothingIsSent) {
  for (auto headers : {std::vector<std::pair<std::string, std::string>>{{"Bad Name", "x"}},
                       std::vector<std::pair<std::string, std::string>>{{"X-Ok", "line\r\nX-Injected: 1"}}}) {
    auto r = request("GET", "/v1/x");
    r.headers = headers;
    auto response = send(r);
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().kind(), CliError::Kind::Network);
    EXPECT_EQ(response.error().message(), "Failed to build public API request");
    EXPECT_NE(response.error().source(), nullptr);
  }
  auto r = request("GET", "/v1/x");
  r.token = "a\nb";
  auto response = send(r);
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().message(), "Failed to build public API request");
  EXPECT_EQ(server_.request_count(), 0u);
}

// A base URL that does not parse fails with an Api error before any connection is tried.
TEST_F(PublicApiRequestTest, ABaseUrlThatIsNoUrlFailsBeforeSending) {
  auto r = request("GET", "/v1/x");
  r.base_url = "not a url";
  auto response = send(r);
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().kind(), CliError::Kind::Api);
  EXPECT_EQ(response.error().message().rfind("Failed to construct the public API request URL: ", 0), 0u);
}

// Connecting to loopback port 1 fails to execute, giving a Network error and exit code 5.
TEST_F(PublicApiRequestTest, AnUnreachableServerFailsToExecute) {
  auto r = request("GET", "/v1/x");
  r.base_url = "http://127.0.0.1:1";
  auto response = send(r);
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().kind(), CliError::Kind::Network);
  EXPECT_EQ(response.error().message(), "Failed to execute public API request");
  EXPECT_EQ(error::exit_code(response.error()), 5);
}

// A 404 becomes an error whose message carries the status text and the body's message field, and
// is_not_found reports true.
TEST_F(PublicApiRequestTest, AFailureStatusComesBackAsTheMappedError) {
  server_.route("GET", "/v1/missing", FakeResponse::json(404, R"({"message":"no such page"})"));
  auto response = send(request("GET", "/v1/missing"));
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().message(), "Public API request failed (404 Not Found): no such page");
  EXPECT_TRUE(response.error().is_not_found());
}

// The file part comes first, named "file", with its file name taken from the path and its type
// inferred from the .png extension. The JSON body is then flattened into one text field per leaf,
// with bracket paths in sorted order and JSON text values. That gives 1 + 4 = 5 parts.
TEST_F(PublicApiRequestTest, AFileIsSentFirstThenTheSortedTextFields) {
  testing::write_file(tmp_ / "shot.png", "PNGDATA\x01\x02");
  auto r = request("POST", "/v1/files");
  r.file = tmp_ / "shot.png";
  r.body = nlohmann::json::parse(R"({"b":1,"a":{"y":true,"x":[null,2.5]}})");
  ASSERT_TRUE(send(r));
  LoggedRequest logged = server_.requests().at(0);
  EXPECT_EQ(logged.header("content-type")->rfind("multipart/form-data; boundary=", 0), 0u);
  ASSERT_EQ(logged.parts.size(), 5u);
  EXPECT_EQ(logged.parts[0].name, "file");
  EXPECT_EQ(logged.parts[0].file_name, "shot.png");
  EXPECT_EQ(logged.parts[0].content_type, "image/png");
  EXPECT_EQ(logged.parts[0].content, "PNGDATA\x01\x02");
  std::vector<std::pair<std::string, std::string>> fields;
  for (std::size_t i = 1; i < logged.parts.size(); ++i) {
    fields.emplace_back(logged.parts[i].name, logged.parts[i].content);
    EXPECT_EQ(logged.parts[i].file_name, std::nullopt);
  }
  EXPECT_EQ(fields, (std::vector<std::pair<std::string, std::string>>{
                        {"a[x][0]", "null"}, {"a[x][1]", "2.5"}, {"a[y]", "true"}, {"b", "1"}}));
}

// The file name defaults to the path's last component. A file with no extension gets
// application/octet-stream. A caller's type passes through unchanged, parameters included.
TEST_F(PublicApiRequestTest, FileNameAndTypeComeFromTheCallerOrThePath) {
  testing::write_file(tmp_ / "README", "hello");
  struct Case {
    std::optional<std::string> name;
    std::optional<std::string> type;
    const char* sent_name;
    const char* sent_type;
  };
  for (Case c : {Case{std::nullopt, std::nullopt, "README", "application/octet-stream"},
                 Case{"notes.txt", std::nullopt, "notes.txt", "application/octet-stream"},
                 Case{"notes.txt", "text/markdown; charset=utf-8", "notes.txt", "text/markdown; charset=utf-8"}}) {
    server_.clear_log();
    auto r = request("POST", "/v1/files");
    r.file = tmp_ / "README";
    r.file_name = c.name;
    r.file_content_type = c.type;
    ASSERT_TRUE(send(r));
    LoggedRequest logged = server_.requests().at(0);
    ASSERT_EQ(logged.parts.size(), 1u);
    EXPECT_EQ(logged.parts[0].name, "file");
    EXPECT_EQ(logged.parts[0].file_name, c.sent_name);
    EXPECT_EQ(logged.parts[0].content_type, c.sent_type);
    EXPECT_EQ(logged.parts[0].content, "hello");
  }
}

// Failures come in this order: body shape, then opening the file (Io, exit code 1), then the
// content type ("textplain" has no slash, so it is an Api error). Nothing is sent.
TEST_F(PublicApiRequestTest, AnUploadFailsInTheOrderOfItsSteps) {
  // A body that is not an object is refused before the file is looked at.
  auto r = request("POST", "/v1/files");
  r.file = tmp_ / "missing.bin";
  r.body = nlohmann::json::array({1});
  auto response = send(r);
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().message(), "Multipart uploads require a top-level JSON object body.");

  r.body = nlohmann::json::object();
  response = send(r);
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().kind(), CliError::Kind::Io);
  EXPECT_EQ(response.error().message(), "Failed to open " + (tmp_ / "missing.bin").string());
  EXPECT_EQ(error::exit_code(response.error()), 1);

  testing::write_file(tmp_ / "data.bin", "x");
  r.file = tmp_ / "data.bin";
  r.file_content_type = "textplain";
  response = send(r);
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().kind(), CliError::Kind::Api);
  EXPECT_EQ(response.error().message().rfind(
                "Failed to infer a multipart content type for " + (tmp_ / "data.bin").string() + ": ", 0),
            0u)
      << response.error().message();
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(PublicApiRequestTest, VerboseTracesTheRequestItsJsonBodyAndTheResponse) {
  server_.route("POST", "/v1/pages", FakeResponse::json(400, R"({"code":"bad","message":"no"})"));
  // Both a redacting tracer and an unsafe one are checked; only the authorization line differs
  // between them.
  for (bool unsafe : {false, true}) {
    auto r = request("POST", "/v1/pages");
    r.body = nlohmann::json{{"x", 1}};
    testing::CapturedFile captured;
    r.trace = testing::tracer_to(captured.fd(), unsafe);
    auto response = send(r);
    std::string trace = captured.contents();
    ASSERT_FALSE(response);
    const std::string url = server_.base_url() + "/v1/pages";
    const std::string auth = unsafe ? "Bearer tok" : "<redacted>";
    // Request lines start with "> ". Headers follow in the order authorization, version,
    // content-type, then the body pretty-printed with a two-space indent. The text up to the "<
    // 400" response line must match exactly.
    EXPECT_EQ(trace.substr(0, trace.find("< 400")),
              "> POST " + url + "\n> authorization: " + auth +
                  "\n> brivel-version: 2026-03-11\n> content-type: application/json\n> {\n>   \"x\": 1\n> }\n")
        << trace;
    EXPECT_NE(trace.find("< 400 Bad Request\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("<   \"code\": \"bad\",\n"), std::string::npos) << trace;
  }
}

// Path characters such as quotes, angle brackets, backtick, braces, space, controls and bytes at
// or above 0x80 are percent-encoded, while | ^ [ ] ' are left as is. Existing escapes stay as
// written, even %zz. The query part also encodes ' but leaves backtick and braces. A space in the
// path's own query becomes %20, while added pairs use +. Dot segments resolve, including %2E%2e,
// so /v1/a/../b/./c/%2E%2e/d becomes /v1/b/d. A backslash becomes a slash, and the fragment is not
// sent.
TEST_F(PublicApiRequestTest, PathsAreWrittenOnTheWireAsTheUrlStandardSerialisesThem) {
  struct Case {
    const char* path;
    QueryPairs query;
    const char* request_line;
  };
  const Case cases[] = {
      {"/v1/pages/a\"b<c>", {}, "GET /v1/pages/a%22b%3Cc%3E HTTP/1.1"},
      {"/v1/x/`{y}`", {}, "GET /v1/x/%60%7By%7D%60 HTTP/1.1"},
      {"/v1/a|b^c[d]'e", {}, "GET /v1/a|b^c[d]'e HTTP/1.1"},
      {"/v1/a b", {}, "GET /v1/a%20b HTTP/1.1"},
      {"/v1/%2f%41/%zz", {}, "GET /v1/%2f%41/%zz HTTP/1.1"},
      {"/v1/pages/\xc3\xa4\xe2\x82\xac", {}, "GET /v1/pages/%C3%A4%E2%82%AC HTTP/1.1"},
      {"/v1/a\x01" "b\x7f", {}, "GET /v1/a%01b%7F HTTP/1.1"},
      {"/v1/x?q=a b&r=\"<>'&s=`{}`|^", {}, "GET /v1/x?q=a%20b&r=%22%3C%3E%27&s=`{}`|^ HTTP/1.1"},
      {"/v1/x?n=\xc3\xa4&m=%2B", {}, "GET /v1/x?n=%C3%A4&m=%2B HTTP/1.1"},
      {"/v1/x?a b", {{"c", "d e"}}, "GET /v1/x?a%20b&c=d+e HTTP/1.1"},
      {"/v1/a/../b/./c/%2E%2e/d", {}, "GET /v1/b/d HTTP/1.1"},
      {"/v1\\x", {}, "GET /v1/x HTTP/1.1"},
      {"/v1/x#part", {}, "GET /v1/x HTTP/1.1"},
  };
  testing::RawHttpServer raw(testing::RawHttpServer::reply(200, "OK", "application/json", 2, "{}"));
  for (const Case& c : cases) {
    raw.clear_log();
    auto r = request("GET", c.path);
    r.base_url = raw.base_url();
    r.query = c.query;
    auto response = send(r);
    ASSERT_TRUE(response) << c.path << ": " << response.error().message();
    EXPECT_EQ(raw.request_lines(), std::vector<std::string>{c.request_line}) << c.path;
  }
}

TEST_F(PublicApiRequestTest, VerboseTracesTheFormContentTypeWithItsBoundary) {
  testing::write_file(tmp_ / "f.txt", "hello");
  auto r = request("POST", "/v1/up");
  r.file = tmp_ / "f.txt";
  r.body = nlohmann::json{{"n", 1}};
  testing::CapturedFile capture;
  r.trace = testing::tracer_to(capture.fd());
  ASSERT_TRUE(send(r));
  const std::string trace = capture.contents();
  const std::string sent_type = *server_.requests().at(0).header("content-type");
  ASSERT_EQ(sent_type.rfind("multipart/form-data; boundary=", 0), 0u) << sent_type;
  // The multipart request is traced with the same boundary-bearing content type that was sent, and
  // its body is traced as JSON rather than as form parts.
  EXPECT_EQ(trace.substr(0, trace.find("< 200")),
            "> POST " + server_.base_url() + "/v1/up\n> authorization: <redacted>\n"
            "> brivel-version: 2026-03-11\n> content-type: " + sent_type + "\n> {\n>   \"n\": 1\n> }\n")
      << trace;

  // A request that never gets its head out is traced all the same, before
  // the error, without the content type no boundary was chosen for.
  r.base_url = "http://127.0.0.1:1";
  testing::CapturedFile unreachable;
  r.trace = testing::tracer_to(unreachable.fd());
  auto response = send(r);
  ASSERT_FALSE(response);
  // With no connection, the trace holds every head line except content-type.
  EXPECT_EQ(unreachable.contents(), "> POST http://127.0.0.1:1/v1/up\n> authorization: <redacted>\n"
                                    "> brivel-version: 2026-03-11\n> {\n>   \"n\": 1\n> }\n");
}

// Each request is sent alone and again as a one-request batch. The outcome must match: status and
// body, or error kind, message, hint and status. The traces must be identical.
TEST_F(PublicApiRequestTest, ABatchedRequestIsTracedAndMappedAsASingleOne) {
  server_.route("GET", "/v1/gone", FakeResponse::json(404, R"({"code":"not_found","message":"gone"})"));
  server_.route("GET", "/v1/who", FakeResponse::json(401, R"({"message":"bad token"})"));
  server_.route("POST", "/v1/made", FakeResponse::json(201, R"({"id":"x"})"));
  std::vector<PublicApiRequest> requests = {request("GET", "/v1/gone"), request("GET", "/v1/who"),
                                            request("POST", "/v1/made")};
  // The body's token field is there to show that its value never shows up in the batch trace.
  requests.back().body = nlohmann::json{{"name", "n"}, {"token", "hunter2"}};
  PublicApiRequest refused = request("GET", "/v1/x");
  refused.base_url = "http://127.0.0.1:1";
  requests.push_back(refused);

  for (const PublicApiRequest& each : requests) {
    testing::CapturedFile alone;
    PublicApiRequest single = each;
    single.trace = testing::tracer_to(alone.fd());
    Result<api::OpenResponse> sent = send(single);
    std::optional<std::string> sent_body;
    if (sent) sent_body = sent->read_body().value();

    testing::CapturedFile together;
    PublicApiRequest batched = each;
    batched.trace = testing::tracer_to(together.fd());
    api::ExchangeBatch batch(client_, batched.trace);
    Result<api::ExchangeBatch::Id> added = add_public_api_request(batch, batched);
    ASSERT_TRUE(added) << added.error().message();
    std::vector<api::ExchangeBatch::Finished> finished = batch.wait_all();
    ASSERT_EQ(finished.size(), 1u);
    // The finished result is moved into the mapper, which gives a 4xx response the same error a
    // single send produces.
    Result<api::HttpResponse> mapped = public_api_batch_response(std::move(finished[0].result), batched.trace);

    const std::string what = each.method + " " + each.base_url + each.path;
    ASSERT_EQ(mapped.ok(), sent.ok()) << what;
    if (sent) {
      EXPECT_EQ(mapped->status, sent->status()) << what;
      EXPECT_EQ(mapped->body, *sent_body) << what;
    } else {
      EXPECT_EQ(mapped.error().kind(), sent.error().kind()) << what;
      EXPECT_EQ(mapped.error().message(), sent.error().message()) << what;
      EXPECT_EQ(mapped.error().hint(), sent.error().hint()) << what;
      EXPECT_EQ(mapped.error().status(), sent.error().status()) << what;
    }
    EXPECT_EQ(together.contents(), alone.contents()) << what;
    EXPECT_EQ(together.contents().find("hunter2"), std::string::npos) << together.contents();
  }
  // An address that cannot be made fails before the request joins the batch.
  api::ExchangeBatch batch(client_, api::Tracer());
  PublicApiRequest unbuilt = request("GET", "/v1/x");
  unbuilt.base_url = "not a url";
  // Adding must fail and leave the batch with nothing pending.
  EXPECT_FALSE(add_public_api_request(batch, unbuilt));
  EXPECT_EQ(batch.pending(), 0u);
}

TEST_F(PublicApiRequestTest, WithoutVerboseNothingIsTraced) {
  auto r = request("GET", "/v1/x");
  // A default-constructed request carries a disabled tracer, so sending it writes no trace.
  EXPECT_FALSE(r.trace.enabled()) << "a request traces only with the run's tracer";
  ASSERT_TRUE(send(r));
}

}  // namespace
}  // namespace brv::public_api
