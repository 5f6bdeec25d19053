#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "config/env.h"

struct x509_store_st;

namespace brv::tls {

// Where trusted certificates come from. With neither member set, the system
// store is read.
struct TrustSources {
  std::optional<std::string> cert_file;  // a PEM file (SSL_CERT_FILE)
  std::optional<std::string> cert_dir;   // ':'-separated directories of PEM files (SSL_CERT_DIR)

  bool operator==(const TrustSources&) const = default;
};

// The system's own bundle and hashed directory.
struct SystemTrustPaths {
  std::string file;
  std::string dir;
};

// SSL_CERT_FILE / SSL_CERT_DIR of `env`, each only when set and not empty.
TrustSources trust_sources_from_env(const config::Env& env);
// OpenSSL's compiled-in defaults (on Debian /usr/lib/ssl/cert.pem and /usr/lib/ssl/certs).
SystemTrustPaths default_system_trust_paths();

// An OpenSSL certificate store holding the trust anchors, owned by this object.
class TrustStore {
public:
  // Loads the certificates named by `sources`, or those of the system when
  // neither is set (or when the named ones yield no usable certificate, so
  // that a stale SSL_CERT_FILE does not cut off every public server).
  // Unreadable files and certificates are skipped; the distrusted root's key
  // is never admitted.
  static TrustStore build(const TrustSources& sources, const SystemTrustPaths& system);

  TrustStore(TrustStore&& other) noexcept;
  TrustStore& operator=(TrustStore&& other) noexcept;
  TrustStore(const TrustStore&) = delete;
  TrustStore& operator=(const TrustStore&) = delete;
  ~TrustStore();

  x509_store_st* get() const { return store_; }
  // Anchors in the store.
  std::size_t size() const { return size_; }
  // Certificates dropped because they carry the distrusted key.
  std::size_t distrusted_dropped() const { return dropped_; }
  // True when the store came from the system rather than from the sources.
  bool from_system() const { return from_system_; }

private:
  TrustStore();

  x509_store_st* store_ = nullptr;
  std::size_t size_ = 0;
  std::size_t dropped_ = 0;
  bool from_system_ = false;
};

}  // namespace brv::tls
