/*
 * Loads libcrypto and libssl at run time and fills a table of function pointers from them. The
 * table is built once per process, on the first call to openssl(). Each library gets its own
 * binder: every member is bound by its OpenSSL name, and then each binder's finish call decides
 * whether the table is returned or a load error is.
 */
#include "tls/openssl_library.h"

#include <string>

#include "platform/dynamic_library.h"

namespace brv::tls {
namespace {

// Each name pairs the library's file name with a second string, "libssl3" for both. The header
// says the error names the package that provides the library.
constexpr platform::LibraryName kLibcrypto{"libcrypto.so.3", "libssl3"};
constexpr platform::LibraryName kLibssl{"libssl.so.3", "libssl3"};

// The refused list is passed to each open call, so a test can make loading fail on purpose and
// reach the same error path as a missing library.
platform::Loaded<OpenSsl> load(std::string_view refused) {
  auto crypto = platform::DynamicLibrary::open(kLibcrypto, refused);
  // libcrypto is opened first, so when both libraries are missing the error reported is the one
  // for libcrypto.
  if (!crypto) return crypto.error();
  auto ssl = platform::DynamicLibrary::open(kLibssl, refused);
  if (!ssl) return ssl.error();
  // Every member of t starts as nullptr until it is bound.
  OpenSsl t;
  platform::SymbolBinder crypto_bind(*crypto);
  crypto_bind(t.CRYPTO_free, "CRYPTO_free");
  crypto_bind(t.ERR_clear_error, "ERR_clear_error");
  crypto_bind(t.ERR_peek_last_error, "ERR_peek_last_error");
  crypto_bind(t.ERR_reason_error_string, "ERR_reason_error_string");
  crypto_bind(t.RAND_priv_bytes, "RAND_priv_bytes");
  crypto_bind(t.BIO_new_file, "BIO_new_file");
  crypto_bind(t.BIO_new_mem_buf, "BIO_new_mem_buf");
  crypto_bind(t.BIO_free, "BIO_free");
  crypto_bind(t.PEM_read_bio, "PEM_read_bio");
  crypto_bind(t.PEM_read_bio_X509_AUX, "PEM_read_bio_X509_AUX");
  crypto_bind(t.BN_bin2bn, "BN_bin2bn");
  crypto_bind(t.BN_bn2binpad, "BN_bn2binpad");
  crypto_bind(t.BN_clear_free, "BN_clear_free");
  crypto_bind(t.ECDSA_SIG_free, "ECDSA_SIG_free");
  crypto_bind(t.ECDSA_SIG_get0, "ECDSA_SIG_get0");
  crypto_bind(t.d2i_ECDSA_SIG, "d2i_ECDSA_SIG");
  crypto_bind(t.EVP_sha256, "EVP_sha256");
  crypto_bind(t.EVP_MD_CTX_new, "EVP_MD_CTX_new");
  crypto_bind(t.EVP_MD_CTX_free, "EVP_MD_CTX_free");
  crypto_bind(t.EVP_DigestSignInit, "EVP_DigestSignInit");
  crypto_bind(t.EVP_DigestSign, "EVP_DigestSign");
  crypto_bind(t.EVP_DigestInit_ex, "EVP_DigestInit_ex");
  crypto_bind(t.EVP_DigestUpdate, "EVP_DigestUpdate");
  crypto_bind(t.EVP_DigestFinal_ex, "EVP_DigestFinal_ex");
  crypto_bind(t.EVP_PKEY_free, "EVP_PKEY_free");
  crypto_bind(t.EVP_PKEY_is_a, "EVP_PKEY_is_a");
  crypto_bind(t.EVP_PKEY_get_bits, "EVP_PKEY_get_bits");
  crypto_bind(t.EVP_PKEY_get_utf8_string_param, "EVP_PKEY_get_utf8_string_param");
  crypto_bind(t.EVP_PKEY_fromdata_init, "EVP_PKEY_fromdata_init");
  crypto_bind(t.EVP_PKEY_fromdata, "EVP_PKEY_fromdata");
  crypto_bind(t.EVP_PKEY_pairwise_check, "EVP_PKEY_pairwise_check");
  crypto_bind(t.EVP_PKEY_CTX_new_from_name, "EVP_PKEY_CTX_new_from_name");
  crypto_bind(t.EVP_PKEY_CTX_new_from_pkey, "EVP_PKEY_CTX_new_from_pkey");
  crypto_bind(t.EVP_PKEY_CTX_free, "EVP_PKEY_CTX_free");
  crypto_bind(t.EVP_PKCS82PKEY, "EVP_PKCS82PKEY");
  crypto_bind(t.d2i_PKCS8_PRIV_KEY_INFO, "d2i_PKCS8_PRIV_KEY_INFO");
  crypto_bind(t.PKCS8_PRIV_KEY_INFO_free, "PKCS8_PRIV_KEY_INFO_free");
  crypto_bind(t.d2i_PrivateKey, "d2i_PrivateKey");
  crypto_bind(t.OSSL_PARAM_BLD_new, "OSSL_PARAM_BLD_new");
  crypto_bind(t.OSSL_PARAM_BLD_free, "OSSL_PARAM_BLD_free");
  crypto_bind(t.OSSL_PARAM_BLD_push_BN, "OSSL_PARAM_BLD_push_BN");
  crypto_bind(t.OSSL_PARAM_BLD_push_octet_string, "OSSL_PARAM_BLD_push_octet_string");
  crypto_bind(t.OSSL_PARAM_BLD_push_utf8_string, "OSSL_PARAM_BLD_push_utf8_string");
  crypto_bind(t.OSSL_PARAM_BLD_to_param, "OSSL_PARAM_BLD_to_param");
  crypto_bind(t.OSSL_PARAM_free, "OSSL_PARAM_free");
  crypto_bind(t.d2i_X509, "d2i_X509");
  crypto_bind(t.X509_free, "X509_free");
  crypto_bind(t.X509_get_X509_PUBKEY, "X509_get_X509_PUBKEY");
  crypto_bind(t.i2d_X509_PUBKEY, "i2d_X509_PUBKEY");
  crypto_bind(t.X509_get_default_cert_file, "X509_get_default_cert_file");
  crypto_bind(t.X509_get_default_cert_dir, "X509_get_default_cert_dir");
  crypto_bind(t.X509_STORE_new, "X509_STORE_new");
  crypto_bind(t.X509_STORE_free, "X509_STORE_free");
  crypto_bind(t.X509_STORE_set_flags, "X509_STORE_set_flags");
  crypto_bind(t.X509_STORE_add_cert, "X509_STORE_add_cert");
  platform::SymbolBinder ssl_bind(*ssl);
  ssl_bind(t.SSL_CTX_ctrl, "SSL_CTX_ctrl");
  ssl_bind(t.SSL_CTX_set1_cert_store, "SSL_CTX_set1_cert_store");
  ssl_bind(t.SSL_CTX_set_alpn_protos, "SSL_CTX_set_alpn_protos");
  ssl_bind(t.SSL_CTX_set_verify, "SSL_CTX_set_verify");
  // The libcrypto binder's result is checked first. If it reports failure, that result is returned
  // and the libssl binder's verdict is never consulted.
  auto checked = crypto_bind.finish(t);
  if (!checked) return checked;
  return ssl_bind.finish(t);
}

}  // namespace

const OpenSsl& openssl() {
  // The function-local static is initialised exactly once, even with concurrent first callers.
  // Later calls return the same table without loading again.
  static const OpenSsl library = [] {
    platform::Loaded<OpenSsl> loaded = load(platform::process_refused_libraries());
    // According to the header, this ends the process with status 1, so the line below runs only
    // after a successful load.
    if (!loaded) platform::exit_for_missing_library(loaded.error());
    // Copies the bound pointers out of the load result into the static table.
    return *loaded;
  }();
  return library;
}

}  // namespace brv::tls
