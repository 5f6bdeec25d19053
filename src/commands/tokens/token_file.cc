/*
 * Reads the current token for a rotation and writes the rotated token back into the token file.
 * read_utf8_file reads at most 1 MiB and maps each read outcome to an I/O error.
 * save_rotated_token re-reads the file and replaces it atomically only while it still holds the
 * exchanged token. Every save failure passes through with_kept_token, which stores the new token
 * in a sibling file through keep_new_token_beside and adds that file's path to the message.
 * check_token_file_writable probes the directory so that a save that cannot succeed is found
 * before the exchange.
 */
#include "commands/tokens/token_file.h"

#include <cerrno>
#include <system_error>

#include "commands/tokens/token_exchange.h"
#include "platform/atomic_write.h"
#include "platform/file_read.h"
#include "error/cli_error.h"
#include "ids/id_text.h"
#include "platform/named_temp_file.h"

namespace brv::commands::tokens {
namespace {

constexpr std::string_view kChangedHint = "Check which token the file holds now before retrying.";

// A token file far beyond any token: larger files are refused unread.
constexpr std::size_t kMaxTokenFileBytes = 1024 * 1024;

// The whole file as UTF-8 text, or the system error that kept it from being read.
Result<std::string> read_utf8_file(const std::filesystem::path& path) {
  platform::FileRead file = platform::read_text(path, kMaxTokenFileBytes);
  switch (file.status) {
    case platform::FileRead::Status::Ok:
      return std::move(file.content);
    case platform::FileRead::Status::Missing:
      // A missing file is reported with ENOENT's system text.
      return CliError::io(path.string(), error::ErrorSource::from_errno(ENOENT));
    case platform::FileRead::Status::Failed:
      break;
  }
  // Only the Failed status reaches here, carrying the reader's own error.
  return CliError::io(path.string(), file.error.source());
}


// Every save error carries kRetryHint.
CliError save_error(const std::filesystem::path& path, const std::string& reason) {
  return error::user_error_with_hint("Failed to save the new token to " + path.string() + ": " + reason,
                                     std::string(kRetryHint));
}

// The error of a save that did not happen, naming where the new token was kept.
CliError with_kept_token(CliError error, const std::filesystem::path& path, std::string_view new_token) {
  const auto kept = keep_new_token_beside(path, new_token);
  // When the token cannot be kept either, the original error is returned unchanged.
  if (!kept) return error;
  std::string message = error.message();
  // Exactly one period goes before the added sentence: "…: Permission denied" becomes "…:
  // Permission denied. The new token is kept in <dir>/tok.new-ab12cd.".
  if (message.empty() || message.back() != '.') message += '.';
  message += " The new token is kept in " + kept->string() + ".";
  // The kind, hint and source of the original error survive; only the message grows.
  return CliError::make(error.kind(), std::move(message), error.hint(), error.source_ptr());
}

}  // namespace

Result<std::filesystem::path> resolve_token_file_path(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::canonical(path, ec);
  // The message names the path as given, not a resolved one.
  if (ec) return CliError::io("Failed to read " + path.string(), error::ErrorSource::from_errno(ec.value()));
  return canonical;
}

Result<std::string> read_current_token(const std::optional<std::filesystem::path>& token_file,
                                       const config::Env& env) {
  if (token_file) {
    auto text = read_utf8_file(*token_file);
    // The read error is wrapped once more under "Failed to read <path>", keeping its source.
    if (!text) return CliError::io("Failed to read " + token_file->string(), text.error().source_ptr());
    const std::string_view token = ids::trim_white_space(*text);
    // A file that holds only white space counts as empty.
    if (token.empty()) return error::usage_error(token_file->string() + " is empty.");
    return std::string(token);
  }
  // The environment variable is consulted only when no token file was given.
  if (auto token = config::env_var_non_empty(env, "BRIVEL_API_TOKEN")) return *token;
  return error::auth_error("No token to rotate.",
                           "Set BRIVEL_API_TOKEN to the connection's current token, or pass --token-file.");
}

Status save_rotated_token(const std::filesystem::path& token_file, std::string_view current_token,
                          std::string_view new_token) {
  auto text = read_utf8_file(token_file);
  if (!text) return with_kept_token(save_error(token_file, text.error().source()->text()), token_file, new_token);
  // Compared after trimming, as read_current_token trimmed it; a file rewritten since then is left
  // alone, so its newer content is not overwritten.
  if (ids::trim_white_space(*text) != current_token) {
    return with_kept_token(error::user_error_with_hint(token_file.string() +
                                                           " changed during the rotation, so brv didn't save the "
                                                           "new token.",
                                                       std::string(kChangedHint)),
                           token_file, new_token);
  }
  platform::AtomicWriteOptions options;
  // keep_target_mode carries the old file's permissions over to the replacement.
  options.keep_target_mode = true;
  // A returned value means the write failed; no value means it succeeded.
  if (auto failure = platform::write_file_atomically(token_file, new_token, options)) {
    return with_kept_token(save_error(token_file, failure->text), token_file, new_token);
  }
  return {};
}

Status check_token_file_writable(const std::filesystem::path& token_file) {
  // Removed again as soon as it exists.
  const platform::NamedTempFile probe = platform::NamedTempFile::create(token_file.parent_path(), ".brv-write-check-", "");
  if (!probe.ok()) return save_error(token_file, probe.error().text);
  return {};
}

std::optional<std::filesystem::path> keep_new_token_beside(const std::filesystem::path& token_file,
                                                          std::string_view token) {
  std::filesystem::path kept;
  // A truthy result from write_unique_file is a failure, and then no path is returned; on success
  // `kept` holds the created file.
  if (platform::write_unique_file(token_file.parent_path(), token_file.filename().string() + ".new-", token, kept)) {
    return std::nullopt;
  }
  return kept;
}

}  // namespace brv::commands::tokens
