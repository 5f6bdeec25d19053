#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "error/result.h"

// The SHA-256 check of a downloaded release archive.
namespace brv::commands::update {

// The file's SHA-256 in lower-case hexadecimal. Failure: the I/O error
// "Checksum computation failed".
Result<std::string> sha256_file_hex(const std::filesystem::path& path);

// Compares the file's SHA-256 with the first white-space-separated token of
// `checksum_text` (any case; the rest of the text is ignored). Failures (user
// errors): "Invalid checksum file format" for a text without a token;
// "Checksum verification failed for <archive_name> (expected <e>, got <a>)".
Status verify_sha256_checksum(const std::filesystem::path& archive_path, std::string_view archive_name,
                              std::string_view checksum_text);

}  // namespace brv::commands::update
