#include "api/exchange.h"

namespace brv::api {

HttpResult<OpenResponse> exchange(const HttpClient& client, HttpRequest request, const Tracer& trace,
                                  const nlohmann::json* traced_body) {
  if (auto invalid = check_request(request)) return *invalid;
  trace.request(request.method, request.url, request.headers);
  if (traced_body != nullptr) trace.json_body(*traced_body, kTraceSent);

  auto opened = client.open(std::move(request));
  if (!opened) return opened.error();
  trace.response(opened->status(), opened->headers());
  return opened;
}

}  // namespace brv::api
