/*
 * Turns public API responses into results. A status from 200 to 299 passes through unread; any
 * other status has its body read, traced and made by public_api_status_error into an
 * authentication or API error that quotes what the server sent. read_response_body and
 * read_json_response read and trace a successful body. get_text is a separate untraced GET that
 * returns the body as text up to a size limit. Every error message begins with the caller's
 * context string.
 */
#include "public_api/response.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "api/exchange.h"
#include "api/reason_phrases.h"
#include "json/read_value.h"
#include "output/server_text.h"
#include "text/utf8.h"

namespace brv::public_api {
namespace {

// The `code` and `message` of an error body: string members of a JSON object.
struct ErrorBody {
  std::optional<std::string> code;
  std::optional<std::string> message;
};

ErrorBody read_error_body(std::string_view body) {
  ErrorBody out;
  auto parsed = json::parse_value(body, json::Input::Text);
  // A body that is not JSON, or is JSON but not an object, gives neither part; members of another
  // type, such as a numeric code, are dropped the same way.
  if (!parsed || !parsed->is_object()) return out;
  const nlohmann::json& object = *parsed;
  if (auto it = object.find("code"); it != object.end() && it->is_string()) out.code = it->get<std::string>();
  if (auto it = object.find("message"); it != object.end() && it->is_string()) {
    out.message = it->get<std::string>();
  }
  return out;
}

}  // namespace

Result<api::OpenResponse> map_public_api_error(api::OpenResponse response, std::string_view context,
                                               const api::Tracer& trace) {
  const std::uint16_t status = response.status();
  if (status >= 200 && status <= 299) return response;
  // An error body that cannot be received counts as empty.
  auto read = response.read_body();
  return public_api_status_error(status, response.headers(), read ? std::string_view(*read) : std::string_view(),
                                 context, trace);
}

CliError public_api_status_error(std::uint16_t status, const api::HttpHeaders& headers, std::string_view received,
                                 std::string_view context, const api::Tracer& trace) {
  // The body is made valid UTF-8 before it is traced and parsed, so the trace and the message see
  // the same text.
  const std::string body = text::to_utf8_lossy(received);
  trace.response_body(body, api::trace_content_type(headers));

  ErrorBody parts = read_error_body(body);
  // Whatever the server sent is quoted made safe for a terminal and short.
  if (parts.code) parts.code = output::quote_server_text(*parts.code);
  if (parts.message) parts.message = output::quote_server_text(*parts.message);
  // 401 is checked before the other forms and ignores `code`; a 401 without a `message` reads
  // "<context>: unauthorized".
  if (status == 401) {
    return error::auth_error(fmt::format("{}: {}", context, parts.message ? *parts.message : "unauthorized"),
                             std::string(kUnauthorizedHint));
  }
  std::string message;
  // The message takes the richest form the body allows: with both parts "context (status code):
  // message", with only a message "context (status): message", otherwise the quoted body,
  // otherwise the status alone. A `code` without a `message` therefore falls to the whole-body
  // form.
  if (parts.message && parts.code) {
    message = fmt::format("{} ({} {}): {}", context, api::status_text(status), *parts.code, *parts.message);
  } else if (parts.message) {
    message = fmt::format("{} ({}): {}", context, api::status_text(status), *parts.message);
  } else if (!body.empty()) {
    message = fmt::format("{}: {} {}", context, api::status_text(status), output::quote_server_text(body));
  } else {
    message = fmt::format("{}: {}", context, api::status_text(status));
  }
  return CliError::api_with_status(std::move(message), status);
}

Result<std::string> read_response_body(api::OpenResponse response, std::string_view context,
                                       const api::Tracer& trace) {
  const std::optional<std::string> content_type = api::trace_content_type(response.headers());
  auto body = response.read_body();
  // A body that cannot be read is the network error and is never traced.
  if (!body) return CliError::network(std::string(context), body.error().source());
  trace.response_body(*body, content_type);
  return std::move(body).value();
}

Result<nlohmann::json> read_json_response(api::OpenResponse response, std::string_view context,
                                          const api::Tracer& trace) {
  BRV_TRY(std::string body, read_response_body(std::move(response), context, trace));
  auto value = json::parse_value(body, json::Input::Bytes);
  // The body was traced before parsing, so a body that fails to parse still shows in the verbose
  // trace.
  if (!value) return CliError::json(std::string(context), value.error().to_source());
  return std::move(value).value();
}

Result<std::string> get_text(const api::HttpClient& client, std::string_view url, std::string_view context,
                             std::size_t max_bytes) {
  api::HttpRequest request;
  request.method = "GET";
  request.url = std::string(url);
  // Downloads of the description and of documentation pages are not traced.
  auto response = api::exchange(client, std::move(request), api::Tracer());
  // A failed transfer and a status outside 200 to 299 both fail before the body is read; the
  // status error quotes nothing from the body.
  if (!response) return CliError::network(std::string(context), response.error().source());
  const std::uint16_t status = response->status();
  if (status < 200 || status > 299) {
    return error::api_error(fmt::format("{}: {}", context, api::status_text(status)));
  }
  auto body = response->read_body(max_bytes);
  if (!body) {
    // The limit is named in the message itself: a caller that keeps only the
    // message (the version resolution) still says why.
    if (body.error().names_limit) {
      return CliError::network(fmt::format("{}: {}", context, body.error().message), nullptr);
    }
    return CliError::network(std::string(context), body.error().source());
  }
  // A well-formed body is handed on as it is, without a second copy.
  if (text::is_valid_utf8(*body)) return std::move(*body);
  return text::to_utf8_lossy(*body);
}

}  // namespace brv::public_api
