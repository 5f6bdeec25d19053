#include "public_api/request.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include <fmt/format.h>

#include "api/http_types.h"
#include "api/trace.h"
#include "config/env.h"
#include "json/value_writer.h"
#include "public_api/media_type.h"
#include "public_api/multipart_fields.h"
#include "public_api/response.h"
#include "text/utf8.h"

namespace brv::public_api {
namespace {

constexpr std::string_view kFailedContext = "Public API request failed";

// Checks that `path` can be opened for reading; the upload streams it later.
Status check_readable(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return CliError::io(fmt::format("Failed to open {}", path.string()), error::ErrorSource::from_errno(errno));
  }
  ::close(fd);
  return {};
}

std::string upload_file_name(const PublicApiRequest& request) {
  if (request.file_name) return *request.file_name;
  std::string name = request.file->filename().string();
  if (name.empty() || name == ".." || name == "." || !text::is_valid_utf8(name)) return "upload.bin";
  return name;
}

Result<std::vector<api::MultipartPart>> multipart_form(const PublicApiRequest& request) {
  BRV_TRY(MultipartFields fields, multipart_body(request.body));
  const std::filesystem::path& file = *request.file;
  BRV_TRY_STATUS(check_readable(file));
  std::string name = upload_file_name(request);
  std::string type = request.file_content_type ? *request.file_content_type : guess_content_type(file);
  if (auto problem = media_type_error(type)) {
    return error::api_error(
        fmt::format("Failed to infer a multipart content type for {}: {}", file.string(), *problem));
  }
  std::vector<api::MultipartPart> parts;
  parts.reserve(fields.size() + 1);
  parts.push_back(api::MultipartPart::from_file("file", file, std::move(name), std::move(type)));
  for (auto& [field, value] : fields) parts.push_back(api::MultipartPart::text(std::move(field), std::move(value)));
  return parts;
}

bool is_content_type(std::string_view name) {
  constexpr std::string_view kName = "content-type";
  if (name.size() != kName.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] - 'A' + 'a') : name[i];
    if (c != kName[i]) return false;
  }
  return true;
}

// The --verbose trace of the request, written once: the request line, the
// headers attached to the request (with the content type as sent for a
// form), then the JSON value the body was made from.
struct RequestTrace {
  std::string method;
  std::string url;
  api::HttpHeaders headers;
  std::optional<nlohmann::json> body;
  bool unsafe_verbose = false;
  bool written = false;

  void write(std::optional<std::string_view> sent_content_type) {
    if (written) return;
    written = true;
    api::HttpHeaders shown = headers;
    if (sent_content_type) {
      std::erase_if(shown, [](const api::HttpHeader& h) { return is_content_type(h.name); });
      shown.push_back({"content-type", std::string(*sent_content_type)});
    }
    api::trace_request(method, url, shown, unsafe_verbose);
    if (body) api::trace_json_body(*body, api::kTraceSent, unsafe_verbose);
  }
};

}  // namespace

Result<api::OpenResponse> send_public_api_request(const api::HttpClient& client, PublicApiRequest request) {
  BRV_TRY(std::string url, public_api_url(request.base_url, request.path, request.query));

  api::HttpRequest http;
  http.method = request.method;
  http.url = std::move(url);
  http.header("Authorization", fmt::format("Bearer {}", request.token));
  http.header(std::string(kVersionHeader), request.version);
  for (auto& [name, value] : request.headers) http.header(std::move(name), std::move(value));

  if (request.file) {
    BRV_TRY(http.multipart, multipart_form(request));
  } else if (request.body) {
    std::string text = json::to_compact_text(*request.body);
    if (api::find_header(http.headers, "Content-Type")) {
      http.body = std::move(text);
    } else {
      http.set_body(std::move(text), "application/json");
    }
  }

  if (auto problem = api::check_request(http)) {
    return CliError::network("Failed to build public API request", problem->source());
  }
  std::shared_ptr<RequestTrace> trace;
  if (request.verbose) {
    trace = std::make_shared<RequestTrace>(RequestTrace{http.method, http.url, http.headers, request.body,
                                                        request.unsafe_verbose});
    if (http.multipart.empty()) {
      trace->write(std::nullopt);
    } else {
      // The form's content type names a boundary that the HTTP client picks
      // as it writes the request head; the trace waits for that head.
      http.on_request_head = [trace](std::string_view, std::string_view, const api::HttpHeaders& sent) {
        trace->write(api::find_header(sent, "content-type"));
      };
    }
  }

  auto response = client.open(std::move(http));
  // A request that failed before its head was written is still traced.
  if (trace) trace->write(std::nullopt);
  if (!response) {
    const char* message = response.error().kind == api::HttpErrorKind::Build ? "Failed to build public API request"
                                                                                : "Failed to execute public API request";
    return CliError::network(message, response.error().source());
  }
  if (request.verbose) api::trace_response(response->status(), response->headers(), request.unsafe_verbose);
  return map_public_api_error(std::move(response).value(), kFailedContext, request.verbose, request.unsafe_verbose);
}

}  // namespace brv::public_api
