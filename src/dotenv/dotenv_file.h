#pragma once

// Reading a `.env` file from disk, for the env commands and the local runs.

#include <cstddef>
#include <filesystem>
#include <string>

#include "error/result.h"

namespace brv::dotenv {

// The largest .env file read.
inline constexpr std::size_t kMaxDotenvBytes = 16 * 1024 * 1024;

// Where the path came from. A file found by the program (the project's
// default `.env`) must be a regular file; one the user named (`--file`,
// `--dotenv`) may also be a pipe or a character device, so secrets can be
// fed through `<(…)` or /dev/stdin without being written to disk.
enum class DotenvPath { Found, Named };

// The file's text, which must be valid UTF-8, within kMaxDotenvBytes.
// Failure: the I/O error "Failed to read <path>" with the reason as source
// (a missing file included).
Result<std::string> read_dotenv_file(const std::filesystem::path& path, DotenvPath origin);

}  // namespace brv::dotenv
