/*
 * Turns a PublicApiRequest into an HttpRequest and sends it, either alone through api::exchange or
 * added to an ExchangeBatch whose finished transfers are mapped back one at a time by
 * public_api_batch_response. build_http_request sets the URL, bearer token, version header and
 * extra headers, then attaches either a multipart form, when a file or file slice is given, or the
 * JSON body as compact text. Failures to build or send become network errors, and statuses outside
 * 200 to 299 are turned into errors by the response mapping with the shared "Public API request
 * failed" context.
 */
#include "public_api/request.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include <fmt/format.h>

#include "api/exchange.h"
#include "api/http_types.h"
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
  // Opening and closing at once makes a missing or unreadable file fail here with an errno-based
  // I/O error before anything is sent; O_CLOEXEC keeps the brief descriptor out of any child
  // process.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return CliError::io(fmt::format("Failed to open {}", path.string()), error::ErrorSource::from_errno(errno));
  }
  ::close(fd);
  return {};
}

// An explicit name is used as given. Otherwise the file's last path component is used, falling
// back to "upload.bin" when there is no file or the component is empty, "." or "..", or not valid
// UTF-8; "/tmp/dir/" has an empty last component and so uploads as "upload.bin".
std::string upload_file_name(const PublicApiRequest& request) {
  if (request.file_name) return *request.file_name;
  if (!request.file) return "upload.bin";
  std::string name = request.file->filename().string();
  if (name.empty() || name == ".." || name == "." || !text::is_valid_utf8(name)) return "upload.bin";
  return name;
}

// The file part comes first under the field name "file", followed by each text field from the
// body. Without a file the slice is dereferenced, which build_http_request only does when one of
// the two is set. The content type is the explicit one, else a guess from the file, else
// octet-stream, and it must pass media_type_error.
Result<std::vector<api::MultipartPart>> multipart_form(const PublicApiRequest& request) {
  BRV_TRY(MultipartFields fields, multipart_body(request.body));
  std::string name = upload_file_name(request);
  std::string type;
  std::string shown;  // what the media-type error names
  if (request.file) {
    BRV_TRY_STATUS(check_readable(*request.file));
    type = request.file_content_type ? *request.file_content_type : guess_content_type(*request.file);
    shown = request.file->string();
  } else {
    type = request.file_content_type ? *request.file_content_type : std::string(kOctetStream);
    shown = name;
  }
  if (auto problem = media_type_error(type)) {
    return error::api_error(fmt::format("Failed to infer a multipart content type for {}: {}", shown, *problem));
  }
  std::vector<api::MultipartPart> parts;
  parts.reserve(fields.size() + 1);
  if (request.file) {
    parts.push_back(api::MultipartPart::from_file("file", *request.file, std::move(name), std::move(type)));
  } else {
    const FileSlice& slice = *request.file_slice;
    parts.push_back(api::MultipartPart::from_descriptor_range("file", slice.descriptor, slice.offset, slice.length,
                                                              std::move(name), std::move(type)));
  }
  for (auto& [field, value] : fields) parts.push_back(api::MultipartPart::text(std::move(field), std::move(value)));
  return parts;
}

// The request of a PublicApiRequest: URL, "Authorization", the version
// header, the extra headers, then the JSON body or the multipart form.
Result<api::HttpRequest> build_http_request(const PublicApiRequest& request) {
  api::HttpRequest http;
  if (request.url) {
    http.url = *request.url;
  } else {
    // A full URL given by the caller is used as it stands; only without one is the URL built from
    // base URL, path and query.
    BRV_TRY(http.url, public_api_url(request.base_url, request.path, request.query));
  }
  http.method = request.method;
  http.on_sent = request.on_sent;
  http.receive_buffer = request.receive_buffer;
  http.header("Authorization", fmt::format("Bearer {}", request.token));
  http.header(std::string(kVersionHeader), request.version);
  for (const auto& [name, value] : request.headers) http.header(name, value);

  if (request.file || request.file_slice) {
    BRV_TRY(http.multipart, multipart_form(request));
  } else if (request.body) {
    std::string text = json::to_compact_text(*request.body);
    // A Content-Type the caller already set in the headers is kept and the body attached bare;
    // otherwise set_body adds application/json.
    if (api::find_header(http.headers, "Content-Type")) {
      http.body = std::move(text);
    } else {
      http.set_body(std::move(text), "application/json");
    }
  }
  return http;
}

// A request that could not be built or sent.
CliError exchange_failure(const api::HttpError& error) {
  const char* message =
      api::failed_to_build(error) ? "Failed to build public API request" : "Failed to execute public API request";
  return CliError::network(message, error.source());
}

}  // namespace

Result<api::OpenResponse> send_public_api_request(const api::HttpClient& client, PublicApiRequest request) {
  BRV_TRY(api::HttpRequest http, build_http_request(request));
  // The body pointer is taken before the request is moved into the exchange; it points into the
  // by-value `request`, which lives until this call returns.
  const nlohmann::json* traced_body = request.body ? &*request.body : nullptr;
  auto response = api::exchange(client, std::move(http), request.trace, traced_body);
  if (!response) return exchange_failure(response.error());
  return map_public_api_error(std::move(response).value(), kFailedContext, request.trace);
}

Result<api::ExchangeBatch::Id> add_public_api_request(api::ExchangeBatch& batch, const PublicApiRequest& request) {
  BRV_TRY(api::HttpRequest http, build_http_request(request));
  return batch.add(std::move(http), request.body ? &*request.body : nullptr);
}

Result<api::HttpResponse> public_api_batch_response(api::HttpResult<api::HttpResponse> transfer,
                                                    const api::Tracer& trace) {
  if (!transfer) return exchange_failure(transfer.error());
  api::HttpResponse response = std::move(transfer).value();
  // Only statuses 200 through 299 pass through unchanged; any other, including 1xx and 3xx, goes
  // to public_api_status_error.
  if (response.status >= 200 && response.status <= 299) return response;
  return public_api_status_error(response.status, response.headers, response.body, kFailedContext, trace);
}

}  // namespace brv::public_api
