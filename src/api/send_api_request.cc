/*
 * Sends token-carrying internal API requests and turns their outcomes into CliErrors.
 * send_api_request exchanges a request and then runs check_api_status, which calls its body
 * callback only for a status that is neither 2xx nor 401. api_batch_response applies the same
 * check to a finished batch transfer, open_api_request builds its POST with api_post, and call_api
 * also reads the whole body into an ApiReply.
 */
#include "api/send_api_request.h"

#include "api/exchange.h"
#include "api/send_error_mapping.h"
#include "text/utf8.h"

namespace brv::api {

Status check_api_status(const ApiClient& client, std::uint16_t status, std::string_view context,
                        const std::function<std::string()>& error_body) {
  if (status >= 200 && status <= 299) return {};
  // The 401 test comes before error_body is called, so an unauthorized reply never has its body
  // read.
  if (status == 401) return unauthorized_error(context);
  return map_api_error(status, error_body(), context, client.base_url);
}

Result<OpenResponse> send_api_request(const ApiClient& client, HttpRequest request, std::string_view context) {
  auto opened = exchange(client.http, std::move(request), client.trace);
  if (!opened) return CliError::network(std::string(context), opened.error().source());
  OpenResponse response = std::move(opened).value();
  // The lambda reads the body of the still-open response only when check_api_status asks for it;
  // on success the body is left unread for the caller.
  BRV_TRY_STATUS(check_api_status(client, response.status(), context, [&response] {
    // An error body that cannot be received counts as empty.
    auto body = response.read_body();
    return body ? text::to_utf8_lossy(*body) : std::string();
  }));
  return response;
}

Result<HttpResponse> api_batch_response(const ApiClient& client, HttpResult<HttpResponse> transfer,
                                        std::string_view context) {
  if (!transfer) return CliError::network(std::string(context), transfer.error().source());
  HttpResponse response = std::move(transfer).value();
  BRV_TRY_STATUS(check_api_status(client, response.status, context,
                                  [&response] { return text::to_utf8_lossy(response.body); }));
  return response;
}

HttpRequest api_post(const ApiClient& client, std::string_view path, std::string json_body) {
  HttpRequest request = post_with_token(client, path);
  request.set_body(std::move(json_body), "application/json");
  return request;
}

Result<OpenResponse> open_api_request(const ApiClient& client, std::string_view path, std::string json_body,
                                      std::string_view context) {
  return send_api_request(client, api_post(client, path, std::move(json_body)), context);
}

Result<ApiReply> call_api(const ApiClient& client, std::string_view path, std::string json_body,
                          std::string_view context, std::string_view read_failure) {
  auto opened = open_api_request(client, path, std::move(json_body), context);
  if (!opened) return std::move(opened).error();
  OpenResponse& response = *opened;
  ApiReply reply;
  reply.status = response.status();
  reply.headers = response.headers();
  auto body = response.read_body();
  // The status was already accepted here, so a failed read reports read_failure instead of
  // context.
  if (!body) return CliError::network(std::string(read_failure), body.error().source());
  reply.body = std::move(body).value();
  return reply;
}

}  // namespace brv::api
