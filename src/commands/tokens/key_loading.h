#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "error/result.h"

struct evp_pkey_st;

// The private key that signs a connection's client assertion, read from a
// PEM file: an RSA key of at least 2,048 bits (RS256) or an EC key on the
// P-256 curve (ES256).
namespace brv::commands::tokens {

enum class SigningAlgorithm { Rs256, Es256 };

class SigningKey {
public:
  SigningKey(SigningAlgorithm algorithm, evp_pkey_st* key);  // takes ownership of `key`

  SigningAlgorithm algorithm() const { return algorithm_; }
  evp_pkey_st* pkey() const { return key_.get(); }

private:
  struct Free {
    void operator()(evp_pkey_st* key) const;
  };
  SigningAlgorithm algorithm_;
  std::unique_ptr<evp_pkey_st, Free> key_;
};

inline constexpr std::string_view kKeyFileHint = "Pass the PEM private key you made with `openssl genpkey`.";
inline constexpr std::string_view kUnsupportedKeyHint =
    "Use an EC key on the P-256 curve or an RSA key of at least 2,048 bits.";

// Reads the first private-key block of the PEM file at `path` ("RSA PRIVATE
// KEY", "EC PRIVATE KEY" or "PRIVATE KEY"; other blocks, such as
// certificates, are skipped). Errors (user errors): "Failed to read a private
// key from <path>: <reason>" when the file cannot be read, holds a malformed
// block or no private-key block; "<path> isn't a supported private key." for
// any other kind or size of key.
Result<SigningKey> read_private_key(const std::filesystem::path& path);

// An EC key on P-256 from the DER bytes of an ECPrivateKey (RFC 5915): the
// private scalar and the public point of its [1] member, checked to belong
// together. None when the bytes do not have that shape (DER lengths in the
// short form or the long form with one or two bytes) or the key does not
// check out.
std::optional<SigningKey> ec_key_from_sec1(std::span<const std::uint8_t> der);

}  // namespace brv::commands::tokens
