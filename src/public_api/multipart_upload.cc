/*
 * Runs a public API file upload in several parts. Each request is built fresh by upload_request,
 * which copies only the base URL, version, token and trace of the caller's request. The steps must
 * come in order: create_multipart_upload announces number_of_parts and yields the ID,
 * send_upload_parts posts each byte range to the "send" path, and complete_multipart_upload posts
 * to "complete". send_upload_parts recounts the parts from bytes.size and part_size, so the
 * part_count given to create must be multipart_part_count of those same values.
 */
#include "public_api/multipart_upload.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "public_api/request.h"
#include "public_api/response.h"
#include "text/path_segment.h"

namespace brv::public_api {
namespace {

constexpr std::string_view kFileUploadsPath = "/v1/file_uploads";

PublicApiRequest upload_request(const PublicApiRequest& base, std::string path) {
  PublicApiRequest request;
  request.method = "POST";
  request.path = std::move(path);
  request.base_url = base.base_url;
  request.version = base.version;
  request.token = base.token;
  request.trace = base.trace;
  return request;
}

// "/v1/file_uploads/<id>/<action>", the ID one path segment whatever it
// holds.
std::string upload_action_path(std::string_view upload_id, std::string_view action) {
  // Percent-encoding keeps an ID that holds "/" from adding path segments.
  return fmt::format("{}/{}/{}", kFileUploadsPath, text::percent_encode_path_segment(upload_id), action);
}

// The answer to a part is not looked at; its body is drained (failures
// ignored) so that the connection serves the next part.
void discard_body(api::OpenResponse& response) {
  std::string chunk;
  for (;;) {
    auto more = response.read_chunk(chunk);
    // Stops at the end of the body or at the first read failure, which is dropped.
    if (!more || !*more) return;
  }
}

}  // namespace

Result<std::uint64_t> multipart_part_size(std::uint64_t total_size) {
  // Example: 200 MiB is 209,715,200 bytes; a thousandth rounded up is 209,716, which is raised to
  // 5 MiB, giving 40 parts.
  const std::uint64_t target = total_size / kMostUploadParts + (total_size % kMostUploadParts != 0 ? 1 : 0);
  const std::uint64_t part_size = std::min(std::max(target, kSmallestUploadPart), kLargestUploadPart);
  if (multipart_part_count(total_size, part_size) > kMostUploadParts) {
    return error::api_error_with_hint(
        fmt::format("This upload would require more than {} multipart requests.", kMostUploadParts),
        "Try a smaller file, or use the raw public API if you need a custom multipart strategy.");
  }
  return part_size;
}

std::uint64_t multipart_part_count(std::uint64_t total_size, std::uint64_t part_size) {
  // part_size must not be zero; an empty upload still counts as one part.
  const std::uint64_t count = total_size / part_size + (total_size % part_size != 0 ? 1 : 0);
  return std::max<std::uint64_t>(count, 1);
}

Result<nlohmann::json> create_file_upload(const api::HttpClient& client, const PublicApiRequest& base,
                                          nlohmann::json body) {
  PublicApiRequest request = upload_request(base, std::string(kFileUploadsPath));
  request.body = std::move(body);
  BRV_TRY(api::OpenResponse response, send_public_api_request(client, std::move(request)));
  return read_json_response(std::move(response), "Failed to parse the create file upload response", base.trace);
}

Result<std::string> create_multipart_upload(const api::HttpClient& client, const PublicApiRequest& base,
                                            const UploadBytes& bytes, std::uint64_t part_count) {
  nlohmann::json body = nlohmann::json::object();
  body["content_type"] = bytes.content_type;
  body["filename"] = bytes.file_name;
  body["mode"] = "multi_part";
  body["number_of_parts"] = part_count;
  BRV_TRY(nlohmann::json created, create_file_upload(client, base, std::move(body)));
  const auto id = created.is_object() ? created.find("id") : created.end();
  if (!created.is_object() || id == created.end() || !id->is_string()) {
    return error::api_error("Create file upload response did not include an `id`.");
  }
  // The ID becomes a path segment of the next requests: one that would name
  // no upload there (nothing, or a step along the path) is not an ID.
  std::string upload_id = id->get<std::string>();
  if (upload_id.empty() || upload_id == "." || upload_id == "..") {
    return CliError::json("Failed to parse the create file upload response",
                          error::ErrorSource::make("the upload ID \"" + upload_id + "\" names no upload"));
  }
  return upload_id;
}

Status send_upload_parts(const api::HttpClient& client, const PublicApiRequest& base, std::string_view upload_id,
                         const UploadBytes& bytes, std::uint64_t part_size,
                         const std::function<void(std::uint64_t)>& on_part_accepted) {
  const std::uint64_t parts = multipart_part_count(bytes.size, part_size);
  const std::string path = upload_action_path(upload_id, "send");
  // Example: 12 MiB in 5 MiB parts gives offsets 0, 5 and 10 MiB, with lengths 5, 5 and 2 MiB. An
  // empty file sends one part of zero bytes.
  for (std::uint64_t number = 1; number <= parts; ++number) {
    const std::uint64_t offset = (number - 1) * part_size;
    const std::uint64_t length = std::min(part_size, bytes.size - offset);
    PublicApiRequest request = upload_request(base, path);
    request.file_slice = FileSlice{bytes.descriptor, offset, length};
    request.file_name = bytes.file_name;
    request.file_content_type = bytes.content_type;
    // Part numbers start at 1 and are sent as JSON strings.
    request.body = nlohmann::json{{"part_number", std::to_string(number)}};
    // A failed part returns at once: the later parts are not sent, and on_part_accepted is not
    // called for it.
    BRV_TRY(api::OpenResponse response, send_public_api_request(client, std::move(request)));
    discard_body(response);
    // This is called only after send_public_api_request succeeded, so the reported lengths add up
    // to the bytes sent so far.
    if (on_part_accepted) on_part_accepted(length);
  }
  return {};
}

Result<nlohmann::json> complete_multipart_upload(const api::HttpClient& client, const PublicApiRequest& base,
                                                 std::string_view upload_id) {
  PublicApiRequest request = upload_request(base, upload_action_path(upload_id, "complete"));
  BRV_TRY(api::OpenResponse response, send_public_api_request(client, std::move(request)));
  return read_json_response(std::move(response), "Failed to parse the complete file upload response", base.trace);
}

}  // namespace brv::public_api
