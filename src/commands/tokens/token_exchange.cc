/*
 * Turns a subject token and a client assertion into an OAuth token-exchange request and its answer
 * into a new token or a CLI error. token_exchange_form builds the urlencoded body, and
 * exchange_token posts it to the URL that token_endpoint_url builds. exchange_token reads the
 * whole body before it looks at the status, then parses a 2xx body as ExchangedToken and any other
 * body as OauthErrorBody. token_exchange_error maps a refusal to an error kind and hint.
 * new_token_expiry_note turns the returned lifetime into a sentence.
 */
#include "commands/tokens/token_exchange.h"

#include "api/exchange.h"
#include "api/http_client.h"
#include "error/cli_error.h"
#include "output/server_text.h"
#include "public_api/api_path.h"
#include "public_api/request_url.h"
#include "records/field_table.h"
#include "records/record_reader.h"

namespace brv::commands::tokens {

BRV_DEFINE_RECORD(ExchangedToken,
                  field<&Self::access_token>("access_token", secret()),
                  field<&Self::expires_in>("expires_in"));

// Both members are optional, so a refusal body that carries neither still reads as an empty
// record.
BRV_DEFINE_RECORD(OauthErrorBody,
                  field<&Self::error>("error"),
                  field<&Self::error_description>("error_description"));

namespace {

constexpr std::uint64_t kSecondsPerDay = 86'400;
// The remainder from which new_token_expiry_note rounds up, exactly half of kSecondsPerDay.
constexpr std::uint64_t kHalfDay = 43'200;

}  // namespace

std::string token_endpoint_url(std::string_view public_api_base_url) {
  // Every trailing slash goes before the path is appended, so "…/api//" and "…/api" both give
  // "…/api/v1/oauth/token".
  return std::string(public_api::trim_trailing_slashes(public_api_base_url)) + "/v1/oauth/token";
}

std::string token_exchange_form(std::string_view subject_token, std::string_view client_assertion) {
  const std::pair<std::string_view, std::string_view> fields[] = {
      {"grant_type", "urn:ietf:params:oauth:grant-type:token-exchange"},
      {"subject_token", subject_token},
      {"subject_token_type", "urn:ietf:params:oauth:token-type:access_token"},
      {"client_assertion_type", "urn:ietf:params:oauth:client-assertion-type:jwt-bearer"},
      {"client_assertion", client_assertion},
  };
  std::string form;
  // The array fixes the field order; '&' goes before every field but the first, and each name and
  // value passes through form_urlencode.
  for (const auto& [name, value] : fields) {
    if (!form.empty()) form += '&';
    form += public_api::form_urlencode(name);
    form += '=';
    form += public_api::form_urlencode(value);
  }
  return form;
}

CliError token_exchange_error(std::uint16_t status, const OauthErrorBody& body) {
  // Without an `error` member the status stands in as the code, so a bare 401 gives "Token
  // exchange failed (HTTP 401).".
  const std::string code = body.error ? output::quote_server_text(*body.error) : "HTTP " + std::to_string(status);
  std::string message = body.error_description
                            ? "Token exchange failed (" + code + "): " + output::quote_server_text(*body.error_description)
                                   : "Token exchange failed (" + code + ").";
  // The invalid_client test comes before the status test, so it takes precedence whatever the
  // status; from 500 on the retry hint is added, and below 500 the error carries only the status.
  if (code == "invalid_client") return error::auth_error(std::move(message), std::string(kInvalidClientHint));
  if (status >= 500) return CliError::api_with_status(std::move(message), status, std::string(kRetryHint));
  return CliError::api_with_status(std::move(message), status);
}

std::string new_token_expiry_note(std::optional<std::uint64_t> seconds) {
  if (!seconds) return "The new token doesn't expire.";
  // The nearest whole day, halves up; written so that it cannot overflow.
  const std::uint64_t days = *seconds / kSecondsPerDay + (*seconds % kSecondsPerDay >= kHalfDay ? 1 : 0);
  // Only exactly one day is singular; zero days reads "0 days".
  if (days == 1) return "The new token expires in 1 day.";
  return "The new token expires in " + std::to_string(days) + " days.";
}

Result<ExchangedToken> exchange_token(const brv::api::HttpClient& client, const brv::api::Tracer& trace,
                                      const std::string& url, std::string_view subject_token,
                                      std::string_view client_assertion) {
  brv::api::HttpRequest request;
  request.method = "POST";
  request.url = url;
  request.set_body(token_exchange_form(subject_token, client_assertion), "application/x-www-form-urlencoded");
  // The body holds the current token and a fresh assertion.
  request.same_origin_redirects_only = true;

  // Only a request that never reached the endpoint gets the retry hint; one that could not be
  // built is reported without it.
  auto opened = brv::api::exchange(client, std::move(request), trace);
  if (!opened) {
    if (brv::api::failed_to_build(opened.error())) {
      return CliError::network("Failed to build the token exchange request", opened.error().source());
    }
    return CliError::network("Failed to reach the token exchange endpoint", opened.error().source(),
                             std::string(kRetryHint));
  }
  brv::api::OpenResponse response = std::move(opened).value();

  // The body is read before the status is checked, so a failed read is reported whatever the
  // status.
  auto body = response.read_body();
  if (!body) return CliError::response_body("Failed to read the token exchange response", body.error().source());

  const std::uint16_t status = response.status();
  // Only a 2xx answer is read as a token; a 2xx body that does not parse is a response JSON error,
  // not a refusal.
  if (status >= 200 && status <= 299) {
    auto token = records::read_bytes<ExchangedToken>(*body);
    if (!token) return CliError::response_json("Failed to parse the token exchange response", token.error().to_source());
    return std::move(token).value();
  }
  auto refusal = records::read_bytes<OauthErrorBody>(*body);
  // A refusal body that does not parse becomes an empty record, so the error still names "HTTP
  // <status>".
  return token_exchange_error(status, refusal ? *refusal : OauthErrorBody{});
}

}  // namespace brv::commands::tokens
