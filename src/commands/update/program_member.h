#pragma once

#include <filesystem>
#include <string_view>

#include "error/result.h"

// Taking the program out of a release archive (gzip-compressed tar): the one
// regular-file entry at the member path is copied into a new file; nothing
// else in the archive is written anywhere.
namespace brv::commands::update {

// The most bytes the program may unpack to.
inline constexpr std::uint64_t kProgramLimitBytes = 512ull * 1024 * 1024;

// True when the member was found and written to `destination` (created new,
// mode 0700); false when the archive holds no regular file at that path.
// Failures: the user error "Failed to extract archive" (unreadable or
// oversized archive), the I/O error "Failed to write extracted binary".
Result<bool> extract_program(const std::filesystem::path& archive_path, std::string_view member_path,
                             const std::filesystem::path& destination);

}  // namespace brv::commands::update
