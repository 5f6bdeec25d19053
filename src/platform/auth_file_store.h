#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "platform/credential_store.h"
#include "platform/file_lock.h"

namespace brv::platform {

// The token file: workspace ID → token.
using AuthMap = std::map<std::string, std::string, std::less<>>;

// Reads the token file at `path`. A missing file is an empty map. Errors:
// I/O "Failed to read auth.json"; JSON "Failed to parse auth.json" when the
// text is not a JSON object whose values are all strings.
Result<AuthMap> read_auth_file(const std::filesystem::path& path);

// The file's bytes: a two-space indented JSON object, "{}" when empty, no
// trailing line feed.
std::string serialize_auth_map(const AuthMap& map);

// Writes the map to `path` whole: a private (0600) temporary file in the same
// directory, flushed and renamed over the target. Error: I/O "Failed to write
// auth.json" with the system error as its cause.
Status write_auth_file(const std::filesystem::path& path, const AuthMap& map);

// Workspace tokens in a JSON file (file-based auth). Every operation reads the
// file anew; store and delete write it back whole, holding the advisory lock
// of its directory (the configuration directory's lock, see
// config/state_lock.h) from the read to the write.
class AuthFileStore final : public CredentialStore {
public:
  // `prepare_directory`, when given, runs before every write (it creates the
  // directory that holds the file the configuration's way and returns that
  // step's error); without it the store creates the directory itself.
  explicit AuthFileStore(std::filesystem::path path, std::function<Status()> prepare_directory = {});

  Result<std::optional<std::string>> load_token(std::string_view workspace_id) override;
  Status store_token(std::string_view workspace_id, std::string_view token) override;
  // Writes the file back even when the workspace had no token, so deleting
  // from a missing file leaves a file holding "{}".
  Status delete_token(std::string_view workspace_id) override;

  const std::filesystem::path& path() const { return path_; }

private:
  // Creates the directory (and its missing parents, mode 0700) and takes its
  // lock for a read-modify-write, so that concurrent runs keep each other's
  // tokens.
  Result<FileLock> lock_for_update();

  std::filesystem::path path_;
  std::function<Status()> prepare_directory_;
};

}  // namespace brv::platform
