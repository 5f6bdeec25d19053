#pragma once

#include "tls/trust_store.h"

struct ssl_ctx_st;

namespace brv::tls {

// The application protocol announced in every TLS handshake.
inline constexpr char kAlpnHttp11[] = "http/1.1";

// The TLS settings shared by every HTTP client of the process: the trust
// store, TLS 1.2 as the lowest version, ALPN "http/1.1" only, no client
// certificate, OpenSSL's default suites and groups.
class TlsClientConfig {
public:
  explicit TlsClientConfig(TrustStore store) : store_(std::move(store)) {}

  const TrustStore& trust_store() const { return store_; }

  // Applies the settings to a fresh client context. The context takes a
  // reference on the shared store; nothing is copied.
  void apply(ssl_ctx_st* ctx) const;

private:
  TrustStore store_;
};

// The configuration for `sources`, shared by the whole process. The first
// call for a set of sources reads its trust store (the named files, or the
// system's); concurrent first calls wait for that one build; every later call
// with the same sources returns the same object.
const TlsClientConfig& tls_client_config(const TrustSources& sources);

}  // namespace brv::tls
