/*
 * Chooses the part size and the part count of a multi-part upload, each by ceiling division.
 */
#include "public_api/multipart_parts.h"

#include <algorithm>

#include "error/cli_error.h"

namespace brv::public_api {

std::uint64_t multipart_part_count(std::uint64_t file_size, std::uint64_t part_size) {
  // A zero part size would divide by zero, so it counts as one part.
  if (part_size == 0) return 1;
  return std::max<std::uint64_t>(1, file_size / part_size + (file_size % part_size != 0 ? 1 : 0));
}

Result<std::uint64_t> multipart_part_size(std::uint64_t file_size) {
  const std::uint64_t per_part = file_size / kMaxUploadParts + (file_size % kMaxUploadParts != 0 ? 1 : 0);
  // Example: 100 MiB gives 104,858 bytes, which is raised to 5 MiB, so 20 parts. Above
  // 20,971,520,000 bytes even 20 MiB parts number more than 1000.
  const std::uint64_t part_size = std::clamp(per_part, kMinUploadPartBytes, kMaxUploadPartBytes);
  if (multipart_part_count(file_size, part_size) > kMaxUploadParts) {
    return error::api_error_with_hint("This upload would require more than 1000 multipart requests.",
                                      "Try a smaller file, or use the raw public API if you need a custom multipart "
                                      "strategy.");
  }
  return part_size;
}

}  // namespace brv::public_api
