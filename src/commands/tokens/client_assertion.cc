/*
 * Builds the signed JWT client assertion. The header and claims are serialized as compact JSON,
 * base64url-encoded without padding, and joined with ".". That signing input is signed through the
 * loaded OpenSSL table with SHA-256. For EC keys the DER signature OpenSSL produces is rewritten
 * into the fixed-width r‖s form that JWS expects. Every failure collapses into one user error.
 */
#include "commands/tokens/client_assertion.h"

#include <array>
#include <memory>

#include <nlohmann/json.hpp>

#include "error/cli_error.h"
#include "json/value_writer.h"
#include "tls/openssl_library.h"

namespace brv::commands::tokens {
namespace {

constexpr std::string_view kSignFailed = "Failed to sign the client assertion.";
constexpr std::size_t kEs256Half = 32;

// Empties the OpenSSL error queue so this failure's entries do not show up in a later, unrelated
// report.
CliError sign_error() {
  const tls::OpenSsl& ossl = tls::openssl();
  ossl.ERR_clear_error();
  return CliError::make(CliError::Kind::User, std::string(kSignFailed));
}

// A DER ECDSA signature as JWS wants it: r and s, each left-padded to 32 bytes.
Result<std::string> raw_ecdsa_signature(const std::string& der) {
  const tls::OpenSsl& ossl = tls::openssl();
  const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
  // d2i returns null on malformed DER, which is reported as a signing failure.
  std::unique_ptr<ECDSA_SIG, decltype(ossl.ECDSA_SIG_free)> sig(ossl.d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(der.size())),
                                                            ossl.ECDSA_SIG_free);
  if (!sig) return sign_error();
  const BIGNUM* r = nullptr;
  const BIGNUM* s = nullptr;
  ossl.ECDSA_SIG_get0(sig.get(), &r, &s);
  // 64 bytes: r in the first half, s in the second.
  std::string raw(2 * kEs256Half, '\0');
  auto* out = reinterpret_cast<unsigned char*>(raw.data());
  // BN_bn2binpad zero-pads on the left and returns -1 if the number needs more than 32 bytes. For
  // example, a 31-byte r gets one leading zero byte.
  if (ossl.BN_bn2binpad(r, out, kEs256Half) < 0 || ossl.BN_bn2binpad(s, out + kEs256Half, kEs256Half) < 0) return sign_error();
  return raw;
}

}  // namespace

std::string base64url_encode(std::span<const std::uint8_t> bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  // Unpadded length, rounded up: 5 bytes gives 22 / 3 = 7 characters, that is 4 for the full group
  // and 3 for the 2 leftover bytes.
  out.reserve((bytes.size() * 4 + 2) / 3);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Three bytes form 24 bits, which are emitted as four 6-bit alphabet indices.
    const std::uint32_t n = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  // A tail of 1 byte gives 2 characters and a tail of 2 bytes gives 3. No "=" is added.
  const std::size_t left = bytes.size() - i;
  if (left > 0) {
    std::uint32_t n = std::uint32_t{bytes[i]} << 16;
    if (left == 2) n |= std::uint32_t{bytes[i + 1]} << 8;
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    if (left == 2) out += kAlphabet[(n >> 6) & 63];
  }
  return out;
}

std::string base64url_encode(std::string_view bytes) {
  return base64url_encode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

Result<std::string> sign_jws(const SigningKey& key, std::string_view input) {
  const tls::OpenSsl& ossl = tls::openssl();
  std::unique_ptr<EVP_MD_CTX, decltype(ossl.EVP_MD_CTX_free)> ctx(ossl.EVP_MD_CTX_new(), ossl.EVP_MD_CTX_free);
  // SHA-256 digest signing. The signature scheme follows the key type.
  if (!ctx || ossl.EVP_DigestSignInit(ctx.get(), nullptr, ossl.EVP_sha256(), nullptr, key.pkey()) != 1) return sign_error();
  const auto* data = reinterpret_cast<const unsigned char*>(input.data());
  std::size_t length = 0;
  // The first call, with a null buffer, only reports the maximum signature size.
  if (ossl.EVP_DigestSign(ctx.get(), nullptr, &length, data, input.size()) != 1) return sign_error();
  std::string signature(length, '\0');
  if (ossl.EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length, data, input.size()) != 1) {
    return sign_error();
  }
  // The second call sets `length` to the actual size, which can be smaller for a DER ECDSA
  // signature.
  signature.resize(length);
  // EVP yields DER for EC keys, and JWS needs raw r‖s.
  if (key.algorithm() == SigningAlgorithm::Es256) return raw_ecdsa_signature(signature);
  return signature;
}

Result<std::string> build_client_assertion(const SigningKey& key, std::string_view client_id,
                                           const std::optional<std::string>& key_id, std::string_view audience,
                                           std::int64_t issued_at) {
  std::array<std::uint8_t, 16> nonce{};
  // 16 random bytes become a 22-character jti, so each assertion gets a distinct ID.
  if (tls::openssl().RAND_priv_bytes(nonce.data(), static_cast<int>(nonce.size())) != 1) return sign_error();

  // nlohmann's object keeps its members in ascending byte order of their names.
  nlohmann::json header = nlohmann::json::object();
  // Any algorithm other than Rs256 is labelled ES256.
  header["alg"] = key.algorithm() == SigningAlgorithm::Rs256 ? "RS256" : "ES256";
  if (key_id && !key_id->empty()) header["kid"] = *key_id;
  header["typ"] = "JWT";

  nlohmann::json claims = nlohmann::json::object();
  claims["aud"] = std::string(audience);
  // Example: issued_at 1000 gives exp 1060.
  claims["exp"] = issued_at + kAssertionLifetimeSeconds;
  claims["iat"] = issued_at;
  claims["iss"] = std::string(client_id);
  claims["jti"] = base64url_encode(std::span<const std::uint8_t>(nonce));
  claims["sub"] = std::string(client_id);

  std::string signing_input =
      base64url_encode(json::to_compact_text(header)) + "." + base64url_encode(json::to_compact_text(claims));
  BRV_TRY(std::string signature, sign_jws(key, signing_input));
  // The signature is computed over exactly the first two dot-joined parts.
  return signing_input + "." + base64url_encode(signature);
}

}  // namespace brv::commands::tokens
