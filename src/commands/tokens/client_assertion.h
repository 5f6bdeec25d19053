#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "commands/tokens/key_loading.h"
#include "error/result.h"

// The signed JWT a connection presents to prove it holds its signing key.
namespace brv::commands::tokens {

// The assertion stays valid this long after it was made.
inline constexpr std::int64_t kAssertionLifetimeSeconds = 60;

// base64url (the URL-safe alphabet with "-" and "_") without padding.
std::string base64url_encode(std::span<const std::uint8_t> bytes);
std::string base64url_encode(std::string_view bytes);

// The signature of `input` with the key: RS256 (PKCS#1 v1.5 with SHA-256),
// or ES256 as the 64-byte concatenation of r and s. The user error "Failed
// to sign the client assertion." when the library refuses.
Result<std::string> sign_jws(const SigningKey& key, std::string_view input);

// "<header>.<claims>.<signature>", each part base64url without padding. The
// header holds `alg`, `kid` (only when `key_id` is given and not empty) and
// `typ` "JWT"; the claims `aud` (the audience), `exp` (`issued_at` + 60),
// `iat`, `iss` and `sub` (the client ID) and `jti` (16 random bytes), both
// as compact JSON with members in ascending order of their names. Fails
// with "Failed to sign the client assertion." when the random source or the
// signing fails.
Result<std::string> build_client_assertion(const SigningKey& key, std::string_view client_id,
                                           const std::optional<std::string>& key_id, std::string_view audience,
                                           std::int64_t issued_at);

}  // namespace brv::commands::tokens
