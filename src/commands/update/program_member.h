#pragma once

#include <string_view>

#include "error/result.h"

// Taking the program out of a release archive (gzip-compressed tar): the one
// regular-file entry at the member path is copied into a new file; nothing
// else in the archive is written anywhere.
namespace brv::commands::update {

// The most bytes the program may unpack to.
inline constexpr std::uint64_t kProgramLimitBytes = 512ull * 1024 * 1024;

// True when the member was found and written to the open file
// `destination`; false when the archive (the whole file open as `archive`,
// read from its first byte) holds no regular file at that path. Failures:
// the user error "Failed to extract archive" (unreadable or oversized
// archive), the I/O error "Failed to write extracted binary".
Result<bool> extract_program(int archive, std::string_view member_path, int destination);

}  // namespace brv::commands::update
