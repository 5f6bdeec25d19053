#include "api/api_client.h"

namespace brv::api {

ApiClient new_api_client(ApiSession session, bool verbose, bool unsafe_verbose) {
  return new_api_client_from_parts(std::move(session.base_url), std::move(session.token), verbose,
                                   unsafe_verbose);
}

ApiClient new_api_client_from_parts(std::string base_url, std::string token, bool verbose,
                                    bool unsafe_verbose) {
  return ApiClient{std::move(base_url), std::move(token), build_http_client(std::nullopt), verbose,
                   unsafe_verbose};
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
