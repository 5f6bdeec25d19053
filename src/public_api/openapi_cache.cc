#include "public_api/openapi_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "config/dirs.h"
#include "json/read_value.h"
#include "json/value_writer.h"
#include "public_api/siphash.h"
#include "text/utf8.h"

namespace brv::public_api {
namespace {

constexpr std::string_view kCacheSubdir = "public-api";

// The whole file, or the errno of the failure.
struct FileText {
  std::string text;
  int error = 0;
};

FileText read_file(const std::filesystem::path& path) {
  FileText out;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    out.error = errno;
    return out;
  }
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.text.append(buffer, n);
  if (std::ferror(file)) out.error = errno != 0 ? errno : EIO;
  std::fclose(file);
  return out;
}

bool write_whole_file(const std::filesystem::path& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = true;
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::close(fd) != 0) ok = false;
  return ok;
}

}  // namespace

std::string openapi_cache_file_name(std::string_view docs_base_url) {
  std::string bytes(docs_base_url);
  bytes.push_back('\xff');
  return fmt::format("openapi-{:016x}.json", siphash13(bytes));
}

std::optional<std::filesystem::path> openapi_cache_path(const config::Env& env, std::string_view docs_base_url) {
  auto dir = config::cache_dir(env);
  if (!dir) return std::nullopt;
  return *dir / kCacheSubdir / openapi_cache_file_name(docs_base_url);
}

bool is_openapi_cache_fresh(std::chrono::system_clock::time_point modified,
                            std::chrono::system_clock::time_point now) {
  if (modified > now) return true;
  auto age = std::chrono::duration_cast<std::chrono::seconds>(now - modified);
  return age < kOpenApiCacheFreshFor;
}

std::optional<nlohmann::json> read_fresh_openapi_cache(const std::optional<std::filesystem::path>& path,
                                                       std::chrono::system_clock::time_point now) {
  if (!path) return std::nullopt;
  struct stat info {};
  if (::stat(path->c_str(), &info) != 0) return std::nullopt;
  auto modified = std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
  if (!is_openapi_cache_fresh(modified, now)) return std::nullopt;
  auto cached = read_cached_openapi_spec(*path);
  if (!cached) return std::nullopt;
  return std::move(*cached);
}

Result<std::optional<nlohmann::json>> read_cached_openapi_spec(const std::filesystem::path& path) {
  FileText file = read_file(path);
  if (file.error == ENOENT) return std::optional<nlohmann::json>();
  if (file.error != 0) {
    return CliError::io(fmt::format("Failed to read {}", path.string()), error::ErrorSource::from_errno(file.error));
  }
  if (!text::is_valid_utf8(file.text)) {
    return CliError::io(fmt::format("Failed to read {}", path.string()),
                        error::ErrorSource::make("stream did not contain valid UTF-8"));
  }
  auto value = json::parse_value(file.text, json::Input::Text);
  if (!value) return CliError::json(fmt::format("Failed to parse {}", path.string()), value.error().to_source());
  return std::optional<nlohmann::json>(std::move(value).value());
}

std::filesystem::path openapi_cache_temp_path(const std::filesystem::path& path, long pid) {
  std::filesystem::path temp = path;
  temp.replace_extension(fmt::format("{}.tmp", pid));
  return temp;
}

void write_openapi_cache(const std::optional<std::filesystem::path>& path, const nlohmann::json& spec) {
  if (!path || !path->has_parent_path()) return;
  std::error_code ec;
  std::filesystem::create_directories(path->parent_path(), ec);
  if (ec) return;
  const std::filesystem::path temp = openapi_cache_temp_path(*path, static_cast<long>(::getpid()));
  if (!write_whole_file(temp, json::to_compact_text(spec))) {
    std::remove(temp.c_str());
    return;
  }
  // rename() replaces an existing file in one step, so readers see either
  // the old or the new description, never a gap.
  if (std::rename(temp.c_str(), path->c_str()) != 0) std::remove(temp.c_str());
}

}  // namespace brv::public_api
