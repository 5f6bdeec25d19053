#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "config/env.h"
#include "error/result.h"

// The current token of a rotation, read from --token-file or
// BRIVEL_API_TOKEN, and the token file's replacement by the new one.
namespace brv::commands::tokens {

// The canonical form of the --token-file path (absolute, links resolved).
// The I/O error "Failed to read <path as given>" when it cannot be resolved
// (the file does not exist, access denied).
Result<std::filesystem::path> resolve_token_file_path(const std::filesystem::path& path);

// With a token file: its content (UTF-8) without surrounding Unicode white
// space; an unreadable file is the I/O error "Failed to read <path>", a blank
// one the usage error "<path> is empty.". Without one: BRIVEL_API_TOKEN as it
// is, when set, valid UTF-8 and not empty; else the authentication error
// "No token to rotate.".
Result<std::string> read_current_token(const std::optional<std::filesystem::path>& token_file,
                                       const config::Env& env);

// Replaces the token file's content with `new_token` (no line end), keeping
// its permissions, by renaming a flushed temporary file over it, but only
// when the file still holds `current_token` (surrounding white space aside).
// A changed file is the user error "<path> changed during the rotation, so
// brv didn't save the new token."; any other failure "Failed to save the new
// token to <path>: <system error>". The file keeps its old content on
// failure; the new token, which the exchange may be the only source of, is
// then kept in a private file beside it (see keep_new_token_beside) and the
// error names that file.
Status save_rotated_token(const std::filesystem::path& token_file, std::string_view current_token,
                          std::string_view new_token);

// Checks, before the exchange, that the new token can be saved: a file can
// be created in the token file's directory (the rename that saves it needs
// that). Failure: "Failed to save the new token to <path>: <system error>"
// with the hint that the current token still works.
Status check_token_file_writable(const std::filesystem::path& token_file);

// Writes `token` into a new file "<name>.new-XXXXXX" (6 random characters,
// created exclusively, mode 0600, flushed to disk) in the directory of
// `token_file`. Its path, or none when it could not be written.
std::optional<std::filesystem::path> keep_new_token_beside(const std::filesystem::path& token_file,
                                                          std::string_view token);

}  // namespace brv::commands::tokens
