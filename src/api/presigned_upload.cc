#include "api/presigned_upload.h"

#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include <fmt/core.h>

#include "api/exchange.h"
#include "api/reason_phrases.h"
#include "cli/value.h"
#include "output/server_text.h"

namespace brv::api {
namespace {

constexpr std::string_view kUploadFailed = "Failed to upload source archive";

Status post_form(const HttpClient& http, std::string_view url, const UploadFields& fields, MultipartPart file) {
  HttpRequest request;
  request.method = "POST";
  request.url = std::string(url);
  request.multipart.reserve(fields.size() + 1);
  for (const auto& [name, value] : fields) request.multipart.push_back(MultipartPart::text(name, value));
  request.multipart.push_back(std::move(file));

  // Never traced: the form fields are the presigned address's credentials.
  auto opened = exchange(http, std::move(request), Tracer());
  if (!opened) return CliError::network(std::string(kUploadFailed), opened.error().source());
  OpenResponse& response = *opened;
  const std::uint16_t status = response.status();
  if (status >= 200 && status <= 299) return {};  // the answer is dropped unread

  // An answer body that cannot be received counts as empty. The text reaches
  // the terminal, so it loses its control characters.
  auto body = response.read_body();
  std::string text = body ? output::quote_server_text(*body) : std::string();
  return CliError::api_with_status(fmt::format("{}: {} {}", kUploadFailed, status_text(status), text),
                                   std::nullopt);
}

}  // namespace

Status upload_source_archive(const HttpClient& http, std::string_view url, const UploadFields& fields,
                             int archive) {
  // The file part is read while the request is sent; an archive that cannot
  // be read fails the form before anything goes out.
  struct stat st {};
  if (::fstat(archive, &st) != 0) {
    return CliError::network("Failed to build upload form", error::ErrorSource::from_errno(errno));
  }
  return post_form(http, url, fields,
                   MultipartPart::from_descriptor("file", archive, std::string(kArchiveFileName),
                                                  std::string(kArchiveContentType)));
}

Status upload_source_archive_bytes(const HttpClient& http, std::string_view url, const UploadFields& fields,
                                   std::string archive) {
  return post_form(http, url, fields,
                   MultipartPart::bytes("file", std::move(archive), std::string(kArchiveFileName),
                                        std::string(kArchiveContentType)));
}

}  // namespace brv::api
