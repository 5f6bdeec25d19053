/*
 * Turns a resolved session into an ApiClient and starts authenticated POST requests by appending
 * the path to the base URL and adding a bearer token header.
 */
#include "api/api_client.h"

namespace brv::api {

ApiClient new_api_client(config::ApiSession session, HttpClient http, Tracer trace) {
  return ApiClient{std::move(session.base_url), std::move(session.token), std::move(http), std::move(trace)};
}

HttpRequest post_with_token(const ApiClient& client, std::string_view path) {
  HttpRequest request;
  request.method = "POST";
  request.url = client.base_url;
  request.url += path;
  request.headers.push_back({"Authorization", "Bearer " + client.token});
  return request;
}

}  // namespace brv::api
