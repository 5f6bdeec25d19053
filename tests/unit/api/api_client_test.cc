/*
 * Tests that new_api_client keeps a session's base URL and token exactly as given. It also tests
 * that post_with_token builds a bodiless POST by plain string joining of base and path, with a
 * bearer Authorization header. The result is checked both on the built request and on what a fake
 * server receives.
 */
#include "api/api_client.h"

#include <gtest/gtest.h>

#include "support/api_clients.h"
#include "support/captured_file.h"
#include "support/fake_brivel.h"

namespace brv::api {
namespace {

using testing::FakeBrivel;
using testing::FakeResponse;

TEST(ApiClientTest, KeepsTheSessionsBaseUrlAndTokenAndDropsTheWorkspace) {
  testing::CapturedFile trace;
  // The token's spaces and the base URL's trailing slash are checked below exactly as passed, so
  // nothing here may trim or normalise them.
  ApiClient client = new_api_client(config::ApiSession{" tok en ", "https://api.example/", "ws_1"},
                                    testing::http_client(), testing::tracer_to(trace.fd()));
  EXPECT_EQ(client.base_url, "https://api.example/");
  EXPECT_EQ(client.token, " tok en ");
  EXPECT_TRUE(client.trace.enabled());
  EXPECT_FALSE(client.trace.unsafe_verbose());
  EXPECT_EQ(client.http.timeout(), std::nullopt);
}

TEST(ApiClientTest, PostWithTokenJoinsBaseAndPathAndSetsTheBearerToken) {
  struct Case {
    const char* base;
    const char* path;
    const char* url;
  };
  // The URL is base followed by path with no normalising: a base ending in "/" gives "//", and a
  // base that is not a URL at all is still joined as text.
  for (Case c : {Case{"https://api.example", "/api/v3/workersListWorkers", "https://api.example/api/v3/workersListWorkers"},
                 Case{"https://api.example/", "/api/v3/x", "https://api.example//api/v3/x"},
                 Case{"not a url", "/api/v3/x", "not a url/api/v3/x"}}) {
    ApiClient client = testing::api_client(c.base, "t0k\t");
    HttpRequest request = post_with_token(client, c.path);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.url, c.url);
    // The tab inside "t0k\t" shows that the token goes into the header byte for byte, after
    // "Bearer ".
    EXPECT_EQ(request.headers, (HttpHeaders{{"Authorization", "Bearer t0k\t"}}));
    EXPECT_FALSE(request.body.has_value());
  }
}

TEST(ApiClientTest, AnInternalCallCarriesTokenIdentityAndJsonBody) {
  FakeBrivel server;
  server.route("POST", "/api/v3/workersListWorkers", FakeResponse::json(200, R"({"workers":[]})"));
  ApiClient client = testing::api_client(server.base_url(), "secret");
  HttpRequest request = post_with_token(client, "/api/v3/workersListWorkers");
  // The content type reaches the server only because set_body is given it here, since
  // post_with_token itself leaves the body empty.
  request.set_body("{}", "application/json");
  auto response = client.http.send(std::move(request));
  ASSERT_TRUE(response) << response.error().message;
  EXPECT_EQ(response->body, R"({"workers":[]})");
  auto logged = server.requests().at(0);
  EXPECT_EQ(logged.header("authorization"), "Bearer secret");
  EXPECT_EQ(logged.header("content-type"), "application/json");
  // Besides the token, the request carries the CLI's version header, which must equal the build's
  // BRV_VERSION.
  EXPECT_EQ(logged.header("brivel-cli-version"), BRV_VERSION);
  EXPECT_EQ(logged.body, "{}");
}

TEST(ApiClientTest, ABaseUrlWithATrailingSlashSendsTwoSlashes) {
  FakeBrivel server;
  ApiClient client = testing::api_client(server.base_url() + "/", "t");
  ASSERT_TRUE(client.http.send(post_with_token(client, "/api/v3/x")));
  // The doubled slash is sent as is and reaches the server as the request target.
  EXPECT_EQ(server.requests().at(0).target, "//api/v3/x");
}

}  // namespace
}  // namespace brv::api
