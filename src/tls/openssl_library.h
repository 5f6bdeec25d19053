#pragma once

// OpenSSL (libcrypto and libssl), loaded on first use. The OpenSSL headers
// are included for their types and constants; every function is called
// through this table, whose members carry OpenSSL's own names. Macros of the
// headers that stand for function calls are written out: OPENSSL_free(p) is
// CRYPTO_free(p, OPENSSL_FILE, OPENSSL_LINE), SSL_CTX_set_min_proto_version
// and its kind are SSL_CTX_ctrl.
//
// libcurl is linked against the same libraries, so the contexts it hands to
// the TLS set-up belong to the copy this table points into.

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

namespace brv::tls {

struct OpenSsl {
  // libcrypto
  decltype(&::CRYPTO_free) CRYPTO_free = nullptr;
  decltype(&::ERR_clear_error) ERR_clear_error = nullptr;
  decltype(&::ERR_peek_last_error) ERR_peek_last_error = nullptr;
  decltype(&::ERR_reason_error_string) ERR_reason_error_string = nullptr;
  decltype(&::RAND_priv_bytes) RAND_priv_bytes = nullptr;

  decltype(&::BIO_new_file) BIO_new_file = nullptr;
  decltype(&::BIO_new_mem_buf) BIO_new_mem_buf = nullptr;
  decltype(&::BIO_free) BIO_free = nullptr;
  decltype(&::PEM_read_bio) PEM_read_bio = nullptr;
  decltype(&::PEM_read_bio_X509_AUX) PEM_read_bio_X509_AUX = nullptr;

  decltype(&::BN_bin2bn) BN_bin2bn = nullptr;
  decltype(&::BN_bn2binpad) BN_bn2binpad = nullptr;
  decltype(&::BN_clear_free) BN_clear_free = nullptr;

  decltype(&::ECDSA_SIG_free) ECDSA_SIG_free = nullptr;
  decltype(&::ECDSA_SIG_get0) ECDSA_SIG_get0 = nullptr;
  decltype(&::d2i_ECDSA_SIG) d2i_ECDSA_SIG = nullptr;

  decltype(&::EVP_sha256) EVP_sha256 = nullptr;
  decltype(&::EVP_MD_CTX_new) EVP_MD_CTX_new = nullptr;
  decltype(&::EVP_MD_CTX_free) EVP_MD_CTX_free = nullptr;
  decltype(&::EVP_DigestSignInit) EVP_DigestSignInit = nullptr;
  decltype(&::EVP_DigestSign) EVP_DigestSign = nullptr;
  decltype(&::EVP_DigestInit_ex) EVP_DigestInit_ex = nullptr;
  decltype(&::EVP_DigestUpdate) EVP_DigestUpdate = nullptr;
  decltype(&::EVP_DigestFinal_ex) EVP_DigestFinal_ex = nullptr;

  decltype(&::EVP_PKEY_free) EVP_PKEY_free = nullptr;
  decltype(&::EVP_PKEY_is_a) EVP_PKEY_is_a = nullptr;
  decltype(&::EVP_PKEY_get_bits) EVP_PKEY_get_bits = nullptr;
  decltype(&::EVP_PKEY_get_utf8_string_param) EVP_PKEY_get_utf8_string_param = nullptr;
  decltype(&::EVP_PKEY_fromdata_init) EVP_PKEY_fromdata_init = nullptr;
  decltype(&::EVP_PKEY_fromdata) EVP_PKEY_fromdata = nullptr;
  decltype(&::EVP_PKEY_pairwise_check) EVP_PKEY_pairwise_check = nullptr;
  decltype(&::EVP_PKEY_CTX_new_from_name) EVP_PKEY_CTX_new_from_name = nullptr;
  decltype(&::EVP_PKEY_CTX_new_from_pkey) EVP_PKEY_CTX_new_from_pkey = nullptr;
  decltype(&::EVP_PKEY_CTX_free) EVP_PKEY_CTX_free = nullptr;
  decltype(&::EVP_PKCS82PKEY) EVP_PKCS82PKEY = nullptr;
  decltype(&::d2i_PKCS8_PRIV_KEY_INFO) d2i_PKCS8_PRIV_KEY_INFO = nullptr;
  decltype(&::PKCS8_PRIV_KEY_INFO_free) PKCS8_PRIV_KEY_INFO_free = nullptr;
  decltype(&::d2i_PrivateKey) d2i_PrivateKey = nullptr;

  decltype(&::OSSL_PARAM_BLD_new) OSSL_PARAM_BLD_new = nullptr;
  decltype(&::OSSL_PARAM_BLD_free) OSSL_PARAM_BLD_free = nullptr;
  decltype(&::OSSL_PARAM_BLD_push_BN) OSSL_PARAM_BLD_push_BN = nullptr;
  decltype(&::OSSL_PARAM_BLD_push_octet_string) OSSL_PARAM_BLD_push_octet_string = nullptr;
  decltype(&::OSSL_PARAM_BLD_push_utf8_string) OSSL_PARAM_BLD_push_utf8_string = nullptr;
  decltype(&::OSSL_PARAM_BLD_to_param) OSSL_PARAM_BLD_to_param = nullptr;
  decltype(&::OSSL_PARAM_free) OSSL_PARAM_free = nullptr;

  decltype(&::d2i_X509) d2i_X509 = nullptr;
  decltype(&::X509_free) X509_free = nullptr;
  decltype(&::X509_get_X509_PUBKEY) X509_get_X509_PUBKEY = nullptr;
  decltype(&::i2d_X509_PUBKEY) i2d_X509_PUBKEY = nullptr;
  decltype(&::X509_get_default_cert_file) X509_get_default_cert_file = nullptr;
  decltype(&::X509_get_default_cert_dir) X509_get_default_cert_dir = nullptr;
  decltype(&::X509_STORE_new) X509_STORE_new = nullptr;
  decltype(&::X509_STORE_free) X509_STORE_free = nullptr;
  decltype(&::X509_STORE_set_flags) X509_STORE_set_flags = nullptr;
  decltype(&::X509_STORE_add_cert) X509_STORE_add_cert = nullptr;

  // libssl
  decltype(&::SSL_CTX_ctrl) SSL_CTX_ctrl = nullptr;
  decltype(&::SSL_CTX_set1_cert_store) SSL_CTX_set1_cert_store = nullptr;
  decltype(&::SSL_CTX_set_alpn_protos) SSL_CTX_set_alpn_protos = nullptr;
  decltype(&::SSL_CTX_set_verify) SSL_CTX_set_verify = nullptr;
};

// OpenSSL, loaded by the first caller in the process. When it cannot be
// loaded (or a test refuses it through BRV_TEST_REFUSE_LIBRARIES) the program
// ends at once with status 1 and an error naming the library and the Debian
// package that provides it: nothing that needs it (TLS, request signing) can
// go on without it.
const OpenSsl& openssl();

}  // namespace brv::tls
