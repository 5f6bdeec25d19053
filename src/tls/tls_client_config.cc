#include "tls/tls_client_config.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "tls/openssl_library.h"

namespace brv::tls {

void TlsClientConfig::apply(ssl_ctx_st* ctx) const {
  const OpenSsl& ossl = openssl();
  ossl.SSL_CTX_set1_cert_store(ctx, store_.get());
  if (ossl.SSL_CTX_ctrl(ctx, SSL_CTRL_SET_MIN_PROTO_VERSION, TLS1_2_VERSION, nullptr) != 1 ||
      ossl.SSL_CTX_ctrl(ctx, SSL_CTRL_SET_MAX_PROTO_VERSION, 0, nullptr) != 1) {
    std::fputs("internal error: the TLS provider must support TLS 1.2 and TLS 1.3\n", stderr);
    std::abort();
  }
  static const unsigned char kAlpn[] = {8, 'h', 't', 't', 'p', '/', '1', '.', '1'};
  ossl.SSL_CTX_set_alpn_protos(ctx, kAlpn, sizeof kAlpn);
  ossl.SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
}

const TlsClientConfig& tls_client_config(const TrustSources& sources) {
  // A run has one set of sources; tests may use a few. Built configurations
  // live as long as the process (never freed, so nothing runs after the TLS
  // library's own clean-up at exit), and references handed out stay valid.
  using Built = std::vector<std::pair<TrustSources, std::unique_ptr<const TlsClientConfig>>>;
  static std::mutex mutex;
  static Built* built = new Built();
  std::lock_guard<std::mutex> lock(mutex);
  for (const auto& [known, config] : *built) {
    if (known == sources) return *config;
  }
  built->emplace_back(sources, std::make_unique<const TlsClientConfig>(
                                   TrustStore::build(sources, default_system_trust_paths())));
  return *built->back().second;
}

}  // namespace brv::tls
