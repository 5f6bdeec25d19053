#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "error/result.h"
#include "records/record_fwd.h"

namespace brv::api {
class HttpClient;
class Tracer;
}  // namespace brv::api

// The OAuth token exchange that trades a connection's current token for a
// new one: the endpoint, the form, the answers and their errors.
namespace brv::commands::tokens {

// The body of a successful answer. The token is a credential: traces show
// it redacted.
struct ExchangedToken {
  std::string access_token;
  std::optional<std::uint64_t> expires_in;  // seconds; none: the token doesn't expire
};
BRV_DECLARE_RECORD(ExchangedToken);

// The body of a refused exchange.
struct OauthErrorBody {
  std::optional<std::string> error;
  std::optional<std::string> error_description;
};
BRV_DECLARE_RECORD(OauthErrorBody);

inline constexpr std::string_view kRetryHint = "Your current token still works. Retry with the same token.";
inline constexpr std::string_view kInvalidClientHint =
    "Check --client-id and --key-id, and that --private-key matches a signing key on the connection.";

// The public API base URL without its trailing "/" characters, then
// "/v1/oauth/token".
std::string token_endpoint_url(std::string_view public_api_base_url);

// The form body, fields in this order: grant_type, subject_token,
// subject_token_type, client_assertion_type, client_assertion.
std::string token_exchange_form(std::string_view subject_token, std::string_view client_assertion);

// "Token exchange failed (<code>)." or "Token exchange failed (<code>):
// <description>", the code being the body's `error` or "HTTP <status>".
// invalid_client: an authentication error with the credential hint; any
// other code: an API error carrying the status, with the retry hint from
// status 500 on.
CliError token_exchange_error(std::uint16_t status, const OauthErrorBody& body);

// "The new token doesn't expire." without a lifetime, else the lifetime in
// whole days, halves rounded up: "The new token expires in 1 day." or
// "... in N days.".
std::string new_token_expiry_note(std::optional<std::uint64_t> seconds);

// Posts the exchange form to `url` (no Authorization header) through the
// exchange step and reads the answer. `trace` (the run's tracer) shows the
// request line, its headers and the response head; the form is not traced.
Result<ExchangedToken> exchange_token(const brv::api::HttpClient& client, const brv::api::Tracer& trace,
                                      const std::string& url, std::string_view subject_token,
                                      std::string_view client_assertion);

}  // namespace brv::commands::tokens
