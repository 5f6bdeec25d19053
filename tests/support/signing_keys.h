#pragma once

// Private keys made with the `openssl` command during a test, and the checks
// a token endpoint makes on a client assertion signed with one of them.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brv::testing {

// Runs `openssl` with `args` (output files named in them); throws
// std::runtime_error with its standard error when it fails.
void run_openssl(const std::vector<std::string>& args);

// Key files written into `dir` under `name`.
std::filesystem::path make_rsa_key(const std::filesystem::path& dir, const std::string& name, int bits);  // PKCS#8
std::filesystem::path make_rsa_key_traditional(const std::filesystem::path& dir, const std::string& name);  // PKCS#1
std::filesystem::path make_ec_key(const std::filesystem::path& dir, const std::string& name,
                                  const std::string& curve);  // PKCS#8, curve "P-256", "P-384"
std::filesystem::path make_ec_key_sec1(const std::filesystem::path& dir, const std::string& name,
                                       const std::string& curve);  // "EC PARAMETERS" then SEC1, e.g. "prime256v1"
// A self-signed certificate block, then the key's own text.
std::filesystem::path make_cert_then_key(const std::filesystem::path& dir, const std::string& name,
                                         const std::filesystem::path& key);

std::optional<std::string> base64url_decode(std::string_view text);

// A compact JWS taken apart: the decoded header and claims, the signed text
// and the decoded signature.
struct JwsParts {
  std::string header;
  std::string claims;
  std::string signing_input;
  std::string signature;
};
std::optional<JwsParts> split_jws(std::string_view jws);

// True when `signature` over `input` verifies with the public half of the
// private key in `key_file`: RS256, or ES256 with a raw 64-byte r‖s.
bool verify_jws_signature(const std::filesystem::path& key_file, std::string_view alg, std::string_view input,
                          std::string_view signature);

// The fields of a form-urlencoded body, decoded, in the order sent.
std::vector<std::pair<std::string, std::string>> parse_form(std::string_view body);

}  // namespace brv::testing
