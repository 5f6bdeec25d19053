#include "tls/tls_client_config.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <openssl/ssl.h>

namespace brv::tls {

void TlsClientConfig::apply(ssl_ctx_st* ctx) const {
  SSL_CTX_set1_cert_store(ctx, store_.get());
  if (SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION) != 1 ||
      SSL_CTX_set_max_proto_version(ctx, 0) != 1) {
    std::fputs("internal error: the TLS provider must support TLS 1.2 and TLS 1.3\n", stderr);
    std::abort();
  }
  static const unsigned char kAlpn[] = {8, 'h', 't', 't', 'p', '/', '1', '.', '1'};
  SSL_CTX_set_alpn_protos(ctx, kAlpn, sizeof kAlpn);
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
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
