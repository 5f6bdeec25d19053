#include "tls/tls_client_config.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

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

const TlsClientConfig& tls_client_config() {
  static std::once_flag once;
  static const TlsClientConfig* config = nullptr;
  std::call_once(once, [] {
    config = new TlsClientConfig(TrustStore::build(trust_sources_from_environment(),
                                                   default_system_trust_paths()));
  });
  return *config;
}

}  // namespace brv::tls
