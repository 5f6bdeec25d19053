/*
 * Builds an OpenSSL certificate store of trust anchors from the PEM files and directories named by
 * SSL_CERT_FILE and SSL_CERT_DIR, and falls back to OpenSSL's default file and directory when
 * those yield no certificate. A `Loader` shares the store being built, counts what it adds and
 * what it drops, and remembers each file it has read so that none is read twice. `TrustStore` owns
 * the store: moving one leaves the source holding no store, and its destructor frees whatever it
 * still holds.
 */
#include "tls/trust_store.h"

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "tls/distrusted_root.h"
#include "tls/openssl_library.h"

namespace brv::tls {
namespace {

// Unset and set-but-empty both give nullopt, so an empty variable counts as not given.
std::optional<std::string> env_value(const config::Env& env, const char* name) {
  auto value = env.raw(name);
  if (!value || value->empty()) return std::nullopt;
  return value;
}

// Empty entries are skipped: "a::b:" gives {"a", "b"}, and "" gives no directory.
std::vector<std::string> split_dirs(std::string_view list) {
  std::vector<std::string> dirs;
  while (!list.empty()) {
    std::size_t colon = list.find(':');
    std::string_view dir = list.substr(0, colon);
    if (!dir.empty()) dirs.emplace_back(dir);
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  return dirs;
}

}  // namespace

TrustSources trust_sources_from_env(const config::Env& env) {
  return TrustSources{env_value(env, "SSL_CERT_FILE"), env_value(env, "SSL_CERT_DIR")};
}

SystemTrustPaths default_system_trust_paths() {
  const OpenSsl& ossl = openssl();
  return SystemTrustPaths{ossl.X509_get_default_cert_file(), ossl.X509_get_default_cert_dir()};
}

// A failed allocation aborts the process, so every other member may assume a store exists.
TrustStore::TrustStore() : store_(openssl().X509_STORE_new()) {
  const OpenSsl& ossl = openssl();
  if (store_ == nullptr) std::abort();
  // Every certificate in the store is an anchor in its own right, whether or
  // not it is self-signed.
  ossl.X509_STORE_set_flags(store_, X509_V_FLAG_PARTIAL_CHAIN);
}

// The moved-from object keeps a null store, which its destructor passes to X509_STORE_free, a
// no-op on null.
TrustStore::TrustStore(TrustStore&& other) noexcept
    : store_(std::exchange(other.store_, nullptr)),
      size_(other.size_),
      dropped_(other.dropped_),
      from_system_(other.from_system_) {}

// Self-assignment is skipped; otherwise freeing the old store first and then taking the other's
// would free the store just taken.
TrustStore& TrustStore::operator=(TrustStore&& other) noexcept {
  if (this != &other) {
    openssl().X509_STORE_free(store_);
    store_ = std::exchange(other.store_, nullptr);
    size_ = other.size_;
    dropped_ = other.dropped_;
    from_system_ = other.from_system_;
  }
  return *this;
}

TrustStore::~TrustStore() { openssl().X509_STORE_free(store_); }

namespace {

// Adds every certificate of one PEM file; returns how many were added.
struct Loader {
  X509_STORE* store;
  std::size_t added = 0;
  std::size_t dropped = 0;
  // Files already read, by their real path: a hashed certificate directory
  // links each certificate under several names, and may hold the bundle too.
  std::set<std::string> seen;

  void add_file(const std::string& path) {
    std::error_code ec;
    std::filesystem::path real = std::filesystem::canonical(path, ec);
    // When canonical() fails, the path as given is the key, so a file whose real path cannot be
    // resolved may be read again under another name.
    if (!seen.insert(ec ? path : real.string()).second) return;
    const OpenSsl& ossl = openssl();
    BIO* bio = ossl.BIO_new_file(path.c_str(), "r");
    if (bio == nullptr) return;
    // Reads certificates one after another until none is left or one fails to parse; later ones in
    // the same file are then not read. Each is freed here because the store keeps its own
    // reference.
    while (X509* cert = ossl.PEM_read_bio_X509_AUX(bio, nullptr, nullptr, nullptr)) {
      if (is_distrusted(cert)) {
        ++dropped;
      } else if (ossl.X509_STORE_add_cert(store, cert) == 1) {
        ++added;
      }
      ossl.X509_free(cert);
    }
    ossl.BIO_free(bio);
  }

  void add_dir(const std::string& dir) {
    std::error_code ec;
    // An error opening or stepping through the directory ends the listing, keeping whatever was
    // found; entries whose type cannot be read are skipped.
    std::filesystem::directory_iterator it(dir, ec), end;
    std::vector<std::string> files;
    for (; !ec && it != end; it.increment(ec)) {
      std::error_code type_ec;
      if (it->is_regular_file(type_ec)) files.push_back(it->path().string());
    }
    for (const std::string& file : files) add_file(file);
  }
};

}  // namespace

TrustStore TrustStore::build(const TrustSources& sources, const SystemTrustPaths& system) {
  TrustStore result;
  Loader loader{result.store_, 0, 0, {}};
  if (sources.cert_file) loader.add_file(*sources.cert_file);
  if (sources.cert_dir) {
    for (const std::string& dir : split_dirs(*sources.cert_dir)) loader.add_dir(dir);
  }
  // Example: an SSL_CERT_FILE holding only the distrusted root adds nothing, so the system paths
  // are read and from_system_ becomes true even if they add nothing either.
  if (loader.added == 0) {
    result.from_system_ = true;
    if (!system.file.empty()) loader.add_file(system.file);
    // The system directory is read only when the system file added no certificate.
    if (loader.added == 0 && !system.dir.empty()) loader.add_dir(system.dir);
  }
  // Problems while loading never fail the build; drop what OpenSSL queued.
  openssl().ERR_clear_error();
  result.size_ = loader.added;
  result.dropped_ = loader.dropped;
  return result;
}

}  // namespace brv::tls
