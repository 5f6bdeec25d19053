#include "api/exchange.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include <cctype>

#include <nlohmann/json.hpp>

namespace brv::api {
namespace detail {

namespace {

bool is_content_type_name(std::string_view name) {
  constexpr std::string_view kName = "content-type";
  return std::equal(name.begin(), name.end(), kName.begin(), kName.end(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

}  // namespace

// The request lines of the trace, written once. A multipart form's content
// type names a boundary that the HTTP client picks as it writes the request
// head, so for a form the lines wait for that head and show the header as
// sent.
class RequestTraceOnce {
public:
  RequestTraceOnce(Tracer trace, const HttpRequest& request, const nlohmann::json* body)
      : trace_(std::move(trace)), method_(request.method), url_(request.url), headers_(request.headers) {
    if (body != nullptr) body_ = *body;
  }

  void write(std::optional<std::string_view> sent_content_type) {
    if (written_) return;
    written_ = true;
    HttpHeaders shown = headers_;
    if (sent_content_type) {
      std::erase_if(shown, [](const HttpHeader& h) { return is_content_type_name(h.name); });
      shown.push_back({"content-type", std::string(*sent_content_type)});
    }
    trace_.request(method_, url_, shown);
    if (body_) trace_.json_body(*body_, kTraceSent);
  }

private:
  Tracer trace_;
  std::string method_;
  std::string url_;
  HttpHeaders headers_;
  std::optional<nlohmann::json> body_;
  bool written_ = false;
};

}  // namespace detail

namespace {

// Step 2 for a checked request: its lines are written now, or, for a form,
// when the HTTP client writes its head. None when nothing is traced.
std::shared_ptr<detail::RequestTraceOnce> trace_checked_request(HttpRequest& request, const Tracer& trace,
                                                               const nlohmann::json* traced_body) {
  if (!trace.enabled()) return nullptr;
  auto lines = std::make_shared<detail::RequestTraceOnce>(trace, request, traced_body);
  if (request.multipart.empty()) {
    lines->write(std::nullopt);
  } else {
    request.on_request_head = [lines](std::string_view, std::string_view, const HttpHeaders& sent) {
      lines->write(find_header(sent, "content-type"));
    };
  }
  return lines;
}

}  // namespace

HttpResult<OpenResponse> exchange(const HttpClient& client, HttpRequest request, const Tracer& trace,
                                  const nlohmann::json* traced_body) {
  if (auto invalid = check_request(request)) return *invalid;
  std::shared_ptr<detail::RequestTraceOnce> lines = trace_checked_request(request, trace, traced_body);

  auto opened = client.open(std::move(request));
  // A request that failed before its head was written is still traced.
  if (lines) lines->write(std::nullopt);
  if (!opened) return opened.error();
  trace.response(opened->status(), opened->headers());
  return opened;
}

ExchangeBatch::ExchangeBatch(const HttpClient& client, Tracer trace) : trace_(std::move(trace)), batch_(client) {}

ExchangeBatch::~ExchangeBatch() = default;

ExchangeBatch::Id ExchangeBatch::add(HttpRequest request, const nlohmann::json* traced_body) {
  // A request that fails the check is added untraced: the batch checks it
  // again and hands the build error back like any other outcome.
  std::shared_ptr<detail::RequestTraceOnce> lines;
  const bool valid = !checker_.check(request);
  if (valid) lines = trace_checked_request(request, trace_, traced_body);
  const Id id = batch_.add(std::move(request), valid);
  if (lines) open_traces_.emplace_back(id, std::move(lines));
  return id;
}

std::vector<ExchangeBatch::Finished> ExchangeBatch::poll(std::chrono::milliseconds wait, int watch_fd) {
  return traced(batch_.poll(wait, watch_fd));
}

std::vector<ExchangeBatch::Finished> ExchangeBatch::wait_all() { return traced(batch_.wait_all()); }

std::vector<ExchangeBatch::Finished> ExchangeBatch::traced(std::vector<Finished> finished) {
  for (const Finished& done : finished) {
    auto open = std::find_if(open_traces_.begin(), open_traces_.end(),
                             [&](const auto& entry) { return entry.first == done.id; });
    if (open != open_traces_.end()) {
      // A request that failed before its head was written is still traced.
      open->second->write(std::nullopt);
      open_traces_.erase(open);
    }
    if (done.result) trace_.response(done.result->status, done.result->headers);
  }
  return finished;
}

}  // namespace brv::api
