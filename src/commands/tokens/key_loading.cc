/*
 * Loads the signing key from a PEM file. The file is read up to a size limit, and blocks are
 * skipped until the first one labelled as a private key. That block is then decoded by its label:
 * PKCS#1 for RSA, SEC1 for EC, and PKCS#8 for either. A small DER reader walks SEC1 structures,
 * and PKCS#8 structures the library would not convert. Only RSA keys of at least 2048 bits and EC
 * keys on P-256 become a SigningKey, which owns the EVP_PKEY and frees it through the loaded
 * library table.
 */
#include "commands/tokens/key_loading.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "error/cli_error.h"
#include "platform/file_read.h"
#include "tls/openssl_library.h"

namespace brv::commands::tokens {

// Frees through the loaded library table, since the header only forward-declares the key type.
void SigningKey::Free::operator()(evp_pkey_st* key) const { tls::openssl().EVP_PKEY_free(key); }

SigningKey::SigningKey(SigningAlgorithm algorithm, evp_pkey_st* key) : algorithm_(algorithm), key_(key) {}

namespace {

using Bytes = std::span<const std::uint8_t>;

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { tls::openssl().EVP_PKEY_free(key); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;

// One DER element: its tag and contents; `rest` is what follows it.
struct Tlv {
  std::uint8_t tag = 0;
  Bytes contents;
};

// Reads the element at the start of `in` and moves `in` past it. Lengths in
// the short form or the long form with one or two bytes; anything else, or a
// length running past the data, fails.
bool read_tlv(Bytes& in, Tlv& out) {
  // At least a tag byte and a length byte are required.
  if (in.size() < 2) return false;
  std::size_t header = 2;
  std::size_t length = in[1];
  // Long form: 0x81 means one length byte follows. 0x82 means two big-endian bytes follow, so 30
  // 82 01 0A gives a length of 266 with a 4-byte header.
  if (length == 0x81) {
    if (in.size() < 3) return false;
    length = in[2];
    header = 3;
  } else if (length == 0x82) {
    if (in.size() < 4) return false;
    length = (std::size_t{in[2]} << 8) | in[3];
    header = 4;
  } else if (length >= 0x80) {
    return false;
  }
  // Written as a subtraction so header + length cannot overflow. The checks above guarantee
  // in.size() >= header.
  if (length > in.size() - header) return false;
  out.tag = in[0];
  out.contents = in.subspan(header, length);
  in = in.subspan(header + length);
  return true;
}

bool read_tagged(Bytes& in, std::uint8_t tag, Bytes& contents) {
  Tlv tlv;
  // `in` is already advanced when only the tag mismatches, so callers abandon the parse on any
  // false.
  if (!read_tlv(in, tlv) || tlv.tag != tag) return false;
  contents = tlv.contents;
  return true;
}

std::string openssl_error_text() {
  const tls::OpenSsl& ossl = tls::openssl();
  // Peek leaves the queue untouched. A code of 0 means nothing was recorded.
  unsigned long code = ossl.ERR_peek_last_error();
  if (code == 0) return "unknown error";
  const char* reason = ossl.ERR_reason_error_string(code);
  return reason ? reason : "error code " + std::to_string(code);
}

// True for an EC key on P-256.
bool is_p256(EVP_PKEY* key) {
  const tls::OpenSsl& ossl = tls::openssl();
  if (!ossl.EVP_PKEY_is_a(key, "EC")) return false;
  char group[64] = {};
  std::size_t length = 0;
  if (ossl.EVP_PKEY_get_utf8_string_param(key, OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof group, &length) != 1) {
    return false;
  }
  // "prime256v1" is OpenSSL's group name for P-256.
  return std::string_view(group, length) == "prime256v1";
}

std::optional<SigningKey> rsa_key(PkeyPtr key) {
  const tls::OpenSsl& ossl = tls::openssl();
  // A rejected key is freed here when the PkeyPtr goes out of scope.
  if (!key || !ossl.EVP_PKEY_is_a(key.get(), "RSA") || ossl.EVP_PKEY_get_bits(key.get()) < 2048) return std::nullopt;
  return SigningKey(SigningAlgorithm::Rs256, key.release());
}

PkeyPtr pkcs8_key(Bytes der) {
  const tls::OpenSsl& ossl = tls::openssl();
  const unsigned char* p = der.data();
  PKCS8_PRIV_KEY_INFO* info = ossl.d2i_PKCS8_PRIV_KEY_INFO(nullptr, &p, static_cast<long>(der.size()));
  if (!info) return nullptr;
  PkeyPtr key(ossl.EVP_PKCS82PKEY(info));
  // The info structure is freed whether or not conversion succeeded. A failed conversion leaves a
  // null key.
  ossl.PKCS8_PRIV_KEY_INFO_free(info);
  return key;
}

std::optional<SigningKey> pkcs1_key(Bytes der) {
  const tls::OpenSsl& ossl = tls::openssl();
  const unsigned char* p = der.data();
  return rsa_key(PkeyPtr(ossl.d2i_PrivateKey(EVP_PKEY_RSA, nullptr, &p, static_cast<long>(der.size()))));
}

std::optional<SigningKey> pkcs8_signing_key(Bytes der) {
  PkeyPtr key = pkcs8_key(der);
  // Outer PKCS#8 layout: SEQUENCE { INTEGER version, SEQUENCE algorithm, OCTET STRING privateKey
  // }. The octet string holds the SEC1 key.
  if (key && is_p256(key.get())) return SigningKey(SigningAlgorithm::Es256, key.release());
  // An EC key the library did not take in its PKCS#8 form: the SEC1 key
  // inside the outer structure.
  Bytes in = der;
  Bytes outer, ignored, inner;
  if (read_tagged(in, 0x30, outer) && read_tagged(outer, 0x02, ignored) && read_tagged(outer, 0x30, ignored) &&
      read_tagged(outer, 0x04, inner)) {
    if (auto ec = ec_key_from_sec1(inner)) return ec;
  }
  // Anything else must pass the RSA check. A null key or an EC key on another curve yields none
  // here.
  return rsa_key(std::move(key));
}

// A PEM block: its label and decoded contents.
struct PemBlock {
  std::string label;
  std::vector<std::uint8_t> der;
};

bool is_private_key_label(std::string_view label) {
  return label == "RSA PRIVATE KEY" || label == "EC PRIVATE KEY" || label == "PRIVATE KEY";
}

// The first private-key block of `text`, or the reader's error text.
Result<PemBlock> first_private_key_block(const std::string& text) {
  const tls::OpenSsl& ossl = tls::openssl();
  std::unique_ptr<BIO, decltype(ossl.BIO_free)> bio(ossl.BIO_new_mem_buf(text.data(), static_cast<int>(text.size())),
                                                ossl.BIO_free);
  if (!bio) return CliError::message("out of memory");
  for (;;) {
    // Clearing before each read means the peek after a failure sees only this read's error.
    ossl.ERR_clear_error();
    char* name = nullptr;
    char* header = nullptr;
    unsigned char* data = nullptr;
    long length = 0;
    if (ossl.PEM_read_bio(bio.get(), &name, &header, &data, &length) != 1) {
      unsigned long code = ossl.ERR_peek_last_error();
      // No start line means the input ran out without a further block, including a file holding
      // only certificates.
      std::string reason = ERR_GET_REASON(code) == PEM_R_NO_START_LINE ? std::string("no private key block found")
                                                                         : "malformed PEM block: " + openssl_error_text();
      ossl.ERR_clear_error();
      return CliError::message(std::move(reason));
    }
    PemBlock block;
    // The name is copied before the library buffers are released.
    block.label = name;
    block.der.assign(data, data + length);
    ossl.CRYPTO_free(name, OPENSSL_FILE, OPENSSL_LINE);
    ossl.CRYPTO_free(header, OPENSSL_FILE, OPENSSL_LINE);
    // All three buffers are freed for every block, including skipped ones.
    ossl.CRYPTO_free(data, OPENSSL_FILE, OPENSSL_LINE);
    if (is_private_key_label(block.label)) return block;
  }
}

// A key file far beyond any private key: larger files are refused unread.
constexpr std::size_t kMaxKeyFileBytes = 1024 * 1024;

Result<std::string> read_whole_file(const std::filesystem::path& path) {
  platform::FileRead file = platform::read_file(path, kMaxKeyFileBytes);
  switch (file.status) {
    case platform::FileRead::Status::Ok:
      return std::move(file.content);
    case platform::FileRead::Status::Missing:
      // A missing file reports the standard "no such file" text.
      return CliError::message(error::ErrorSource::from_errno(ENOENT)->text());
    case platform::FileRead::Status::Failed:
      break;
  }
  return CliError::message(file.error.text);
}

}  // namespace

std::optional<SigningKey> ec_key_from_sec1(Bytes der) {
  const tls::OpenSsl& ossl = tls::openssl();
  Bytes in = der;
  Bytes body, ignored, scalar;
  // SEC1 layout: SEQUENCE { INTEGER version, OCTET STRING scalar, [0] params optional, [1] public
  // key }.
  if (!read_tagged(in, 0x30, body) || !read_tagged(body, 0x02, ignored) || !read_tagged(body, 0x04, scalar)) {
    return std::nullopt;
  }
  std::optional<Bytes> point;
  while (!body.empty()) {
    Tlv member;
    if (!read_tlv(body, member)) return std::nullopt;
    // Any member other than [1], such as the [0] curve parameters, is skipped.
    if (member.tag != 0xA1) continue;
    Bytes inside = member.contents;
    Bytes bits;
    // The first BIT STRING byte counts unused bits and must be 0. The remaining bytes are the
    // encoded public point.
    if (!read_tagged(inside, 0x03, bits) || bits.empty() || bits[0] != 0) return std::nullopt;
    point = bits.subspan(1);
    break;
  }
  // A key without its public point is refused.
  if (!point) return std::nullopt;

  // BN_clear_free wipes the scalar's memory when it is released.
  std::unique_ptr<BIGNUM, decltype(ossl.BN_clear_free)> priv(
      ossl.BN_bin2bn(scalar.data(), static_cast<int>(scalar.size()), nullptr), ossl.BN_clear_free);
  std::unique_ptr<OSSL_PARAM_BLD, decltype(ossl.OSSL_PARAM_BLD_free)> build(ossl.OSSL_PARAM_BLD_new(), ossl.OSSL_PARAM_BLD_free);
  if (!priv || !build) return std::nullopt;
  // The group is always set to P-256, whatever the [0] member says.
  if (ossl.OSSL_PARAM_BLD_push_utf8_string(build.get(), OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0) != 1 ||
      ossl.OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_PRIV_KEY, priv.get()) != 1 ||
      ossl.OSSL_PARAM_BLD_push_octet_string(build.get(), OSSL_PKEY_PARAM_PUB_KEY, point->data(), point->size()) != 1) {
    return std::nullopt;
  }
  std::unique_ptr<OSSL_PARAM, decltype(ossl.OSSL_PARAM_free)> params(ossl.OSSL_PARAM_BLD_to_param(build.get()),
                                                                 ossl.OSSL_PARAM_free);
  std::unique_ptr<EVP_PKEY_CTX, decltype(ossl.EVP_PKEY_CTX_free)> ctx(ossl.EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr),
                                                                  ossl.EVP_PKEY_CTX_free);
  if (!params || !ctx || ossl.EVP_PKEY_fromdata_init(ctx.get()) != 1) return std::nullopt;
  EVP_PKEY* raw = nullptr;
  if (ossl.EVP_PKEY_fromdata(ctx.get(), &raw, EVP_PKEY_KEYPAIR, params.get()) != 1) {
    ossl.ERR_clear_error();
    return std::nullopt;
  }
  PkeyPtr key(raw);
  std::unique_ptr<EVP_PKEY_CTX, decltype(ossl.EVP_PKEY_CTX_free)> check(
      ossl.EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr), ossl.EVP_PKEY_CTX_free);
  // The pairwise check confirms the public point matches the scalar. The error queue is emptied so
  // the failure does not surface later.
  if (!check || ossl.EVP_PKEY_pairwise_check(check.get()) != 1) {
    ossl.ERR_clear_error();
    return std::nullopt;
  }
  return SigningKey(SigningAlgorithm::Es256, key.release());
}

Result<SigningKey> read_private_key(const std::filesystem::path& path) {
  const tls::OpenSsl& ossl = tls::openssl();
  const std::string shown = path.string();
  // Every read or PEM failure becomes one user error that names the path and carries the key-file
  // hint.
  auto unreadable = [&](const CliError& reason) {
    return error::user_error_with_hint("Failed to read a private key from " + shown + ": " + reason.message(),
                                       std::string(kKeyFileHint));
  };
  auto text = read_whole_file(path);
  if (!text) return unreadable(text.error());
  auto block = first_private_key_block(*text);
  if (!block) return unreadable(block.error());

  const Bytes der(block->der);
  std::optional<SigningKey> key;
  if (block->label == "RSA PRIVATE KEY") {
    key = pkcs1_key(der);
  } else if (block->label == "EC PRIVATE KEY") {
    key = ec_key_from_sec1(der);
  } else {
    key = pkcs8_signing_key(der);
  }
  // Parser attempts may leave queue entries even when they succeed, so the queue is emptied before
  // returning.
  ossl.ERR_clear_error();
  if (!key) {
    // Wrong key type, wrong curve, too few RSA bits and undecodable DER all end here.
    return error::user_error_with_hint(shown + " isn't a supported private key.", std::string(kUnsupportedKeyHint));
  }
  return std::move(*key);
}

}  // namespace brv::commands::tokens
