#include "api/exchange.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include <cctype>

namespace brv::api {
namespace {

bool is_content_type(std::string_view name) {
  constexpr std::string_view kName = "content-type";
  return std::equal(name.begin(), name.end(), kName.begin(), kName.end(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

// The request lines of the trace, written once. A multipart form's content
// type names a boundary that the HTTP client picks as it writes the request
// head, so for a form the lines wait for that head and show the header as
// sent.
class RequestTraceOnce {
public:
  RequestTraceOnce(const Tracer& trace, const HttpRequest& request, const nlohmann::json* body)
      : trace_(trace), method_(request.method), url_(request.url), headers_(request.headers), body_(body) {}

  void write(std::optional<std::string_view> sent_content_type) {
    if (written_) return;
    written_ = true;
    HttpHeaders shown = headers_;
    if (sent_content_type) {
      std::erase_if(shown, [](const HttpHeader& h) { return is_content_type(h.name); });
      shown.push_back({"content-type", std::string(*sent_content_type)});
    }
    trace_.request(method_, url_, shown);
    if (body_ != nullptr) trace_.json_body(*body_, kTraceSent);
  }

private:
  const Tracer& trace_;
  std::string method_;
  std::string url_;
  HttpHeaders headers_;
  const nlohmann::json* body_;
  bool written_ = false;
};

}  // namespace

HttpResult<OpenResponse> exchange(const HttpClient& client, HttpRequest request, const Tracer& trace,
                                  const nlohmann::json* traced_body) {
  if (auto invalid = check_request(request)) return *invalid;
  std::shared_ptr<RequestTraceOnce> lines;
  if (trace.enabled()) {
    lines = std::make_shared<RequestTraceOnce>(trace, request, traced_body);
    if (request.multipart.empty()) {
      lines->write(std::nullopt);
    } else {
      request.on_request_head = [lines](std::string_view, std::string_view, const HttpHeaders& sent) {
        lines->write(find_header(sent, "content-type"));
      };
    }
  }

  auto opened = client.open(std::move(request));
  // A request that failed before its head was written is still traced.
  if (lines) lines->write(std::nullopt);
  if (!opened) return opened.error();
  trace.response(opened->status(), opened->headers());
  return opened;
}

}  // namespace brv::api
