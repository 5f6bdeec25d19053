#pragma once

#include <cstdint>

#include "error/result.h"

// The parts of a multi-part file upload.
namespace brv::public_api {

inline constexpr std::uint64_t kMinUploadPartBytes = 5ull * 1024 * 1024;
inline constexpr std::uint64_t kMaxUploadPartBytes = 20ull * 1024 * 1024;
inline constexpr std::uint64_t kMaxUploadParts = 1000;

// The part size for a file of `file_size` bytes: the size divided by 1,000
// and rounded up, at least 5 MiB and at most 20 MiB. A file that would then
// need more than 1,000 parts is the API error "This upload would require
// more than 1000 multipart requests." (no status, exit code 5).
Result<std::uint64_t> multipart_part_size(std::uint64_t file_size);

// How many parts of `part_size` bytes a file of `file_size` bytes takes: at
// least one.
std::uint64_t multipart_part_count(std::uint64_t file_size, std::uint64_t part_size);

}  // namespace brv::public_api
