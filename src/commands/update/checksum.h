#pragma once

#include <string>
#include <string_view>

#include "error/result.h"

// The SHA-256 check of a downloaded release archive.
namespace brv::commands::update {

// The SHA-256 of the whole file open as `fd` (read from its first byte) in
// lower-case hexadecimal. Failure: the I/O error "Checksum computation failed".
Result<std::string> sha256_file_hex(int fd);

// Compares the file's SHA-256 with the first white-space-separated token of
// `checksum_text` (any case; the rest of the text is ignored). Failures (user
// errors): "Invalid checksum file format" for a text without a token;
// "Checksum verification failed for <archive_name> (expected <e>, got <a>)".
Status verify_sha256_checksum(int archive, std::string_view archive_name, std::string_view checksum_text);

}  // namespace brv::commands::update
