#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "api/http_client.h"
#include "error/result.h"
#include "public_api/request.h"

// A file upload of the public API in several parts: create it, send each
// part in order, complete it.
namespace brv::public_api {

inline constexpr std::uint64_t kSmallestUploadPart = 5'242'880;  // 5 MiB
inline constexpr std::uint64_t kLargestUploadPart = 20'971'520;  // 20 MiB
inline constexpr std::uint64_t kMostUploadParts = 1000;

// The part size for an upload of `total_size` bytes: a thousandth of it
// (rounded up), kept between 5 MiB and 20 MiB. Fails with "This upload would
// require more than 1000 multipart requests." when that still needs more
// than 1000 parts.
Result<std::uint64_t> multipart_part_size(std::uint64_t total_size);

// Parts of `part_size` bytes that hold `total_size` bytes: at least one.
std::uint64_t multipart_part_count(std::uint64_t total_size, std::uint64_t part_size);

// The bytes of one upload: `size` bytes of the file open as `descriptor`
// from its start, sent under `file_name` as `content_type`.
struct UploadBytes {
  int descriptor = -1;
  std::uint64_t size = 0;
  std::string file_name;
  std::string content_type;
};

// Every call below sends through `client` with the base URL, version, token
// and tracer of `base` (its method, path, query, headers and body are not
// used), no query pairs and no extra headers.

// POST /v1/file_uploads in multi-part mode; the upload ID from the answer.
Result<std::string> create_multipart_upload(const api::HttpClient& client, const PublicApiRequest& base,
                                            const UploadBytes& bytes, std::uint64_t part_count);

// Sends the parts in order, one request at a time, each streamed from its
// byte range of the file; `on_part_accepted` hears the byte count of each
// part the platform accepted. The first failure ends the sending.
Status send_upload_parts(const api::HttpClient& client, const PublicApiRequest& base, std::string_view upload_id,
                         const UploadBytes& bytes, std::uint64_t part_size,
                         const std::function<void(std::uint64_t)>& on_part_accepted);

// POST /v1/file_uploads/<id>/complete; the answer as JSON.
Result<nlohmann::json> complete_multipart_upload(const api::HttpClient& client, const PublicApiRequest& base,
                                                 std::string_view upload_id);

// Sends `body` to POST /v1/file_uploads and reads the answer as JSON.
Result<nlohmann::json> create_file_upload(const api::HttpClient& client, const PublicApiRequest& base,
                                          nlohmann::json body);

}  // namespace brv::public_api
