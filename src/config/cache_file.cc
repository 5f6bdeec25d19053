/*
 * Places, reads and writes files under the cache directory, turning every failure into "none" or a
 * silent skip. The optional path from cache_file_path passes straight into the read and write
 * calls, so a missing cache directory flows through as a miss.
 */
#include "config/cache_file.h"

#include "config/dirs.h"
#include "platform/atomic_write.h"
#include "platform/file_read.h"

namespace brv::config {

std::optional<std::filesystem::path> cache_file_path(const Env& env, const std::filesystem::path& relative) {
  Result<std::filesystem::path> root = cache_dir(env);
  if (!root) return std::nullopt;
  return *root / relative;
}

std::optional<std::string> read_cache_file(const std::optional<std::filesystem::path>& path, std::size_t limit) {
  if (!path) return std::nullopt;
  platform::FileRead file = platform::read_file(*path, limit);
  if (!file.ok()) return std::nullopt;
  return std::move(file.content);
}

void write_cache_file(const std::optional<std::filesystem::path>& path, std::string_view bytes) {
  // A path with no parent, such as a bare file name, is not written.
  if (!path || !path->has_parent_path()) return;
  if (create_private_dirs(path->parent_path()) != 0) return;
  platform::AtomicWriteOptions options;
  options.create_mode = 0600;
  options.follow_target_link = false;
  (void)platform::write_file_atomically(*path, bytes, options);
}

}  // namespace brv::config
