#include "platform/auth_file_store.h"

#include "platform/atomic_write.h"
#include "platform/file_lock.h"
#include "platform/file_read.h"
#include "platform/private_dirs.h"
#include "records/record_reader.h"
#include "records/record_writer.h"
#include "text/utf8.h"

namespace brv::platform {
namespace {

using error::ErrorSource;

// A reader's message without the input it quotes: the file holds tokens, so
// a damaged file is reported by position and kind of fault only.
std::string without_quoted_input(std::string_view message) {
  std::string out;
  char open = 0;
  for (char c : message) {
    if (open != 0) {
      if (c == open) {
        open = 0;
        out += "...";
      }
      continue;
    }
    if (c == '`' || c == '"') {
      open = c;
      continue;
    }
    out.push_back(c);
  }
  return out;
}

}  // namespace

Result<AuthMap> read_auth_file(const std::filesystem::path& path) {
  FileRead file = read_file(path, kMaxStateFileBytes);
  if (file.status == FileRead::Status::Missing) return AuthMap{};
  if (file.status == FileRead::Status::Failed) return CliError::io("Failed to read auth.json", file.error.source());
  auto map = records::read_bytes<AuthMap>(file.content);
  if (!map) {
    const json::ReadError& e = map.error();
    json::ReadError safe(without_quoted_input(e.message()), e.line(), e.column());
    return CliError::json("Failed to parse auth.json", safe.to_source());
  }
  return std::move(map).value();
}

std::string serialize_auth_map(const AuthMap& map) {
  // Every key and token was checked to be UTF-8 text, which is all the
  // writer can refuse.
  Result<std::string> text = records::to_pretty(map);
  return text ? std::move(text).value() : std::string("{}");
}

Status write_auth_file(const std::filesystem::path& path, const AuthMap& map) {
  for (const auto& [id, token] : map) {
    if (!text::is_valid_utf8(id) || !text::is_valid_utf8(token)) {
      return CliError::json("Failed to serialize auth.json",
                            ErrorSource::make("a workspace ID or token is not valid UTF-8 text"));
    }
  }
  // The tokens are secrets: the file is created private, whatever the
  // umask allows, and replaces the old one whole.
  const platform::AtomicWriteOptions options{.create_mode = 0600, .keep_target_mode = false};
  if (auto failure = platform::write_file_atomically(path, serialize_auth_map(map), options)) {
    return CliError::io("Failed to write auth.json", failure->source());
  }
  return {};
}

AuthFileStore::AuthFileStore(std::filesystem::path path, std::function<Status()> prepare_directory)
    : path_(std::move(path)), prepare_directory_(std::move(prepare_directory)) {}

Result<FileLock> AuthFileStore::lock_for_update() {
  if (prepare_directory_) BRV_TRY_STATUS(prepare_directory_());
  std::filesystem::path dir = path_.parent_path();
  if (dir.empty()) dir = ".";
  // The directory is made first (private, as the configuration directory
  // is), so that even the first writers of a new directory take turns.
  if (const int code = create_private_dirs(dir); code != 0) {
    return CliError::io("Failed to write auth.json", error::ErrorSource::from_errno(code));
  }
  return FileLock::lock_directory(dir);
}

Result<std::optional<std::string>> AuthFileStore::load_token(std::string_view workspace_id) {
  BRV_TRY(AuthMap map, read_auth_file(path_));
  auto it = map.find(workspace_id);
  if (it == map.end()) return std::optional<std::string>();
  return std::optional<std::string>(it->second);
}

Status AuthFileStore::store_token(std::string_view workspace_id, std::string_view token) {
  BRV_TRY(FileLock lock, lock_for_update());
  BRV_TRY(AuthMap map, read_auth_file(path_));
  map.insert_or_assign(std::string(workspace_id), std::string(token));
  return write_auth_file(path_, map);
}

Status AuthFileStore::delete_token(std::string_view workspace_id) {
  BRV_TRY(FileLock lock, lock_for_update());
  BRV_TRY(AuthMap map, read_auth_file(path_));
  if (auto it = map.find(workspace_id); it != map.end()) map.erase(it);
  return write_auth_file(path_, map);
}

}  // namespace brv::platform
