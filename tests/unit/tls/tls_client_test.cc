// HTTPS through brv's HTTP client against the loopback server with a test
// CA. The trust store and proxy settings are read once per process, so each
// case runs the client in a fresh `fake_brivel_fetch` process.

#include <gtest/gtest.h>

#include <openssl/ssl.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/fake_brivel.h"
#include "support/fake_brivel_proxy.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace brv::tls {
namespace {

using testing::FakeBrivel;
using testing::FakeResponse;
using testing::FakeTlsOptions;

// Removed from the inherited environment before every fetch, so only what a case passes decides
// trust and proxying. Both spellings of each proxy variable are listed because the client honours
// both.
const char* const kControlled[] = {"SSL_CERT_FILE", "SSL_CERT_DIR", "http_proxy", "HTTP_PROXY",
                                   "https_proxy",   "HTTPS_PROXY",  "all_proxy",  "ALL_PROXY",
                                   "no_proxy",      "NO_PROXY"};

// Runs fake_brivel_fetch with the environment of this process, less the TLS
// and proxy variables, plus `env`. Returns its standard output.
std::string fetch(const std::string& url, const std::map<std::string, std::string>& env = {}) {
  testing::EnvMap vars = testing::current_environment();
  for (const char* name : kControlled) vars.erase(name);
  for (const auto& [name, value] : env) vars[name] = value;
  const std::string tool = std::string(BRV_TEST_TOOLS_DIR) + "/fake_brivel_fetch";
  testing::ProcessResult result = testing::run_process({tool, url}, vars);
  // Exit code 127 with empty output is treated as a failed spawn and turned into a fixed string,
  // so the caller's comparison fails with a readable value.
  if (result.exit_code == 127 && result.out.empty()) return "spawn failed";
  return result.out;
}

class TlsClientTest : public ::testing::Test {
protected:
  // One CA serves the whole suite. It is deleted before the directory that holds its files.
  static void SetUpTestSuite() {
    dir_ = new testing::TempDir();
    ca_ = new testing::TestCa(testing::make_test_ca(dir_->path() / "ca"));
  }
  static void TearDownTestSuite() {
    delete ca_;
    delete dir_;
  }

  // Servers present the CA-signed certificate; configure stays null unless a test such as
  // RefusesTls11 sets it.
  static FakeTlsOptions tls_options() { return FakeTlsOptions{ca_->server_cert, ca_->server_key, nullptr}; }
  static std::string ca_file() { return ca_->ca_cert.string(); }

  static testing::TempDir* dir_;
  static testing::TestCa* ca_;
};

testing::TempDir* TlsClientTest::dir_ = nullptr;
testing::TestCa* TlsClientTest::ca_ = nullptr;

TEST_F(TlsClientTest, TrustsTheServerOnlyThroughTheNamedCertificates) {
  FakeBrivel server(tls_options());
  server.route("GET", "/hello", FakeResponse::text(200, "hi"));
  const std::string url = server.url("/hello");

  EXPECT_EQ(fetch(url, {{"SSL_CERT_FILE", ca_file()}}), "status 200\nhi");

  testing::TempDir certs;
  testing::write_file(certs / "test-ca.pem", testing::read_file(ca_->ca_cert));
  // SSL_CERT_DIR takes a colon-separated list. The missing first entry must not stop the search in
  // the second directory, which holds the CA as test-ca.pem.
  EXPECT_EQ(fetch(url, {{"SSL_CERT_DIR", "/nonexistent:" + certs.path().string()}}), "status 200\nhi");

  // With no CA given the handshake must fail. The count staying at 2 shows the refused attempt
  // never reached the server.
  std::string refused = fetch(url);
  EXPECT_EQ(refused.rfind("error tls: ", 0), 0u) << refused;
  EXPECT_EQ(server.request_count(), 2u);
}

TEST_F(TlsClientTest, OffersOnlyHttp11OverAlpn) {
  FakeBrivel server(tls_options());
  // A 404 for an unrouted path shows the request went through TLS before the ALPN offers are
  // inspected.
  ASSERT_EQ(fetch(server.url("/"), {{"SSL_CERT_FILE", ca_file()}}).rfind("status 404", 0), 0u);
  auto offers = server.alpn_offers();
  ASSERT_EQ(offers.size(), 1u);
  EXPECT_EQ(offers[0], std::vector<std::string>{"http/1.1"});
}

// Completes a TLS 1.1 handshake with a plain OpenSSL client, to show that
// the server really speaks TLS 1.1.
bool tls11_handshake_succeeds(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return false;
  // Minimum and maximum are both pinned to TLS 1.1, and SECLEVEL=0 lets OpenSSL offer the ciphers
  // that version needs. No verification is set, so only the protocol version decides the result.
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  SSL_CTX_set_min_proto_version(ctx, TLS1_1_VERSION);
  SSL_CTX_set_max_proto_version(ctx, TLS1_1_VERSION);
  SSL_CTX_set_cipher_list(ctx, "DEFAULT:@SECLEVEL=0");
  SSL* ssl = SSL_new(ctx);
  SSL_set_fd(ssl, fd);
  bool ok = SSL_connect(ssl) == 1 && SSL_version(ssl) == TLS1_1_VERSION;
  SSL_free(ssl);
  SSL_CTX_free(ctx);
  ::close(fd);
  return ok;
}

TEST_F(TlsClientTest, RefusesTls11) {
  FakeTlsOptions options = tls_options();
  options.configure = [](ssl_ctx_st& ctx) {
    SSL_CTX_set_min_proto_version(&ctx, TLS1_1_VERSION);
    SSL_CTX_set_max_proto_version(&ctx, TLS1_1_VERSION);
    SSL_CTX_set_cipher_list(&ctx, "DEFAULT:@SECLEVEL=0");
  };
  FakeBrivel server(options);
  // Without this check the refusal below could pass only because the server could not do TLS 1.1
  // at all.
  ASSERT_TRUE(tls11_handshake_succeeds(server.port()));
  std::string out = fetch(server.url("/"), {{"SSL_CERT_FILE", ca_file()}});
  EXPECT_EQ(out.rfind("error tls: ", 0), 0u) << out;
  // Zero requests shows the client stopped during the handshake, before sending anything.
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(TlsClientTest, TakesProxiesFromTheEnvironmentInEitherCase) {
  FakeBrivel https_server(tls_options());
  FakeBrivel http_server;
  https_server.route("GET", "/x", FakeResponse::text(200, "direct"));
  http_server.route("GET", "/x", FakeResponse::text(200, "direct"));
  struct Case {
    const char* name;
    bool https;
    std::map<std::string, std::string> env;  // "PROXY" stands for the proxy's URL
    bool via_proxy;
  };
  std::vector<Case> cases = {
      {"HTTPS_PROXY", true, {{"HTTPS_PROXY", "PROXY"}}, true},
      {"https_proxy", true, {{"https_proxy", "PROXY"}}, true},
      {"ALL_PROXY", true, {{"ALL_PROXY", "PROXY"}}, true},
      {"HTTPS_PROXY with NO_PROXY", true, {{"HTTPS_PROXY", "PROXY"}, {"NO_PROXY", "127.0.0.1"}}, false},
      {"HTTP_PROXY", false, {{"HTTP_PROXY", "PROXY"}}, true},
      {"http_proxy", false, {{"http_proxy", "PROXY"}}, true},
      {"HTTP_PROXY with no_proxy", false, {{"HTTP_PROXY", "PROXY"}, {"no_proxy", "127.0.0.1"}}, false},
      {"HTTP_PROXY for https", true, {{"HTTP_PROXY", "PROXY"}}, false},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new proxy per case, so its request log holds only this case's traffic.
    testing::FakeProxy proxy;
    std::map<std::string, std::string> env = {{"SSL_CERT_FILE", ca_file()}};
    for (auto& [name, value] : c.env) env[name] = value == "PROXY" ? proxy.url() : value;
    FakeBrivel& server = c.https ? https_server : http_server;
    std::string out = fetch(server.url("/x"), env);
    auto lines = proxy.request_lines();
    if (!c.via_proxy) {
      EXPECT_EQ(out, "status 200\ndirect");
      EXPECT_TRUE(lines.empty());
    } else if (c.https) {
      EXPECT_EQ(out, "status 200\ndirect");
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0], "CONNECT 127.0.0.1:" + std::to_string(server.port()) + " HTTP/1.1");
    } else {
      EXPECT_EQ(out, "status 200\nproxied");
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0], "GET " + server.url("/x") + " HTTP/1.1");
    }
  }
}

}  // namespace
}  // namespace brv::tls
