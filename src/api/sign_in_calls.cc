/*
 * Makes the sign-in calls, which carry no token: start_login posts an empty JSON object to the
 * login init path, and redeem_login posts the session ID to the redeem path again and again until
 * the answer is no longer pending or the schedule's window has passed. Both send through exchange
 * with an empty tracer and same-origin redirects only. A status outside 2xx becomes an API error
 * that quotes the body, and a 2xx body is parsed into its record, with read and parse failures
 * reported as network errors.
 */
#include "api/sign_in_calls.h"

#include <utility>

#include "api/exchange.h"
#include "api/reason_phrases.h"
#include "output/server_text.h"
#include "platform/clock.h"
#include "records/record_reader.h"
#include "records/record_writer.h"

namespace brv::api {

namespace {

bool is_success(std::uint16_t status) { return status >= 200 && status <= 299; }

HttpRequest json_post(std::string_view base_url, std::string_view path, std::string body) {
  HttpRequest request;
  request.method = "POST";
  request.url = std::string(base_url) + std::string(path);
  request.set_body(std::move(body), "application/json");
  // Sign-in bodies name the session a token is redeemed for.
  request.same_origin_redirects_only = true;
  return request;
}

// "<prefix> <status> <reason> <body>" with the body read as text (an
// unreadable body counts as empty).
CliError status_error(std::string_view prefix, OpenResponse& response) {
  auto body = response.read_body();
  std::string text = body ? output::quote_server_text(*body) : std::string();
  return error::api_error(std::string(prefix) + " " + status_text(response.status()) + " " + text);
}

// Sign-in calls are never traced.
HttpResult<OpenResponse> send(const HttpClient& client, HttpRequest request) {
  return exchange(client, std::move(request), Tracer());
}

template <class T>
Result<T> read_answer(OpenResponse& response, std::string_view failure) {
  auto body = response.read_body();
  if (!body) return CliError::network(std::string(failure), body.error().source());
  auto parsed = records::read_bytes<T>(*body);
  if (!parsed) {
    // The parse error's text is quoted and kept as the source, so the message itself stays the
    // fixed failure text.
    return CliError::network(std::string(failure), error::ErrorSource::make(output::quote_server_text(parsed.error().text())));
  }
  return std::move(parsed).value();
}

}  // namespace

Result<records::LoginInitResponse> start_login(const HttpClient& client, std::string_view base_url) {
  auto opened = send(client, json_post(base_url, kLoginInitPath, "{}"));
  if (!opened) return CliError::network("Failed to start login", opened.error().source());
  OpenResponse& response = *opened;
  if (!is_success(response.status())) return status_error("Login init failed:", response);
  return read_answer<records::LoginInitResponse>(response, "Failed to parse login init response");
}

Result<records::LoginRedeemResponse> redeem_login(const HttpClient& client, std::string_view base_url,
                                                  std::string_view session_id, platform::Clock& clock,
                                                  const RedeemSchedule& schedule) {
  BRV_TRY(std::string body, records::to_compact(records::LoginRedeemRequest{std::string(session_id)}));
  const auto started = clock.steady_now();
  // The window is measured on the steady clock from before the first attempt, so time spent in
  // requests and in pauses both count against it.
  auto may_retry = [&] { return clock.steady_now() - started < schedule.window; };

  for (;;) {
    auto opened = send(client, json_post(base_url, kLoginRedeemPath, body));
    if (!opened) {
      // Only a time-out is retried; any other send failure ends the redeem at once.
      if (opened.error().kind != HttpErrorKind::Timeout) {
        return CliError::network("Login redeem request failed", opened.error().source());
      }
      // Once the window has passed, a time-out is reported as an expired session rather than as an
      // error.
      if (!may_retry()) return records::LoginRedeemResponse(records::LoginRedeemExpired{});
      clock.sleep_for(schedule.pause);
      continue;
    }
    OpenResponse& response = *opened;
    if (!is_success(response.status())) return status_error("Login redeem failed:", response);
    BRV_TRY(auto answer,
            read_answer<records::LoginRedeemResponse>(response, "Failed to parse login redeem response"));
    // Any answer other than pending is returned as it is; a pending answer waits one pause and
    // asks again while the window lasts.
    if (!std::holds_alternative<records::LoginRedeemPending>(answer)) return answer;
    if (!may_retry()) return records::LoginRedeemResponse(records::LoginRedeemExpired{});
    clock.sleep_for(schedule.pause);
  }
}

}  // namespace brv::api
