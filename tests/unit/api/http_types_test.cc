// Requests that cannot be built are refused before anything is sent.

#include "api/http_types.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "api/http_client.h"
#include "unit/api/http_client_fixture.h"

namespace brv::api {
namespace {

// The fixture provides the client, the server whose request count is checked at the end, and get()
// for the starting request.
class RequestCheckTest : public HttpClientFixture {};

TEST_F(RequestCheckTest, RejectsRequestsThatCannotBeBuiltWithoutSendingThem) {
  struct Case {
    const char* name;
    std::function<void(HttpRequest&)> edit;
  };
  // Each edit starts from the same valid request and breaks one thing: the URL's scheme or syntax,
  // a header name or value, the method, or a multipart file that does not exist.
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
    // check_request returns an error only when it refuses, so has_value() means the request was
    // refused.
    auto checked = check_request(request);
    ASSERT_TRUE(checked.has_value());
    EXPECT_EQ(checked->kind, HttpErrorKind::Build);
    // send must refuse the same request with the same Build kind.
    auto response = client.send(request);
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().kind, HttpErrorKind::Build);
  }
  // No request reached the server, so every refusal came before anything was sent.
  EXPECT_EQ(server.request_count(), 0u);
}

// A checker that keeps the last URL it accepted still refuses every bad
// request after it, including one to that very URL with a bad header.
TEST_F(RequestCheckTest, ARequestCheckerReusedAcrossRequestsRefusesWhatCheckRequestRefuses) {
  const std::vector<std::function<void(HttpRequest&)>> bad = {
      [](HttpRequest& r) { r.url = "127.0.0.1/x"; },
      [](HttpRequest& r) { r.url = "ftp://127.0.0.1/x"; },
      [](HttpRequest& r) { r.url = "http://exa mple.com/"; },
      [](HttpRequest& r) { r.header("Bad Name", "v"); },
      [](HttpRequest& r) { r.method = "GET X"; },
  };
  // One checker is reused for every request, and the good request is checked again after each bad
  // one. Any state kept from an accepted URL is exercised this way, in both directions.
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
    // The wording must match check_request's, so the reused checker and the one-shot check report
    // refusals alike.
    EXPECT_EQ(refused->message, check_request(request)->message);
    EXPECT_FALSE(checker.check(good).has_value());
  }
}

}  // namespace
}  // namespace brv::api
