/*
 * Keeps a downloaded OpenAPI description on disk, one file per docs base URL, and serves it again
 * while its modification time is recent enough. read_fresh_openapi_cache turns every failure (no
 * path, a stat error, a stale file, a read error, a parse error) into none, so a bad cache file
 * acts like a missing one. read_cached_openapi_spec reports read and parse errors.
 * write_openapi_cache skips text over the byte limit.
 */
#include "public_api/openapi_cache.h"

#include <sys/stat.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "config/cache_file.h"
#include "json/value_writer.h"
#include "platform/file_read.h"
#include "public_api/openapi_reader.h"
#include "public_api/siphash.h"

namespace brv::public_api {
namespace {

constexpr std::string_view kCacheSubdir = "public-api";

}  // namespace

std::string openapi_cache_file_name(std::string_view docs_base_url) {
  std::string bytes(kLeanDescriptionFormat);
  // 0xff bytes mark the ends of the format and the URL, and they never occur in valid UTF-8. Any
  // change to kLeanDescriptionFormat gives a new file name, so files of another format are not
  // found.
  bytes.push_back('\xff');
  bytes.append(docs_base_url);
  bytes.push_back('\xff');
  // {:016x} writes the hash as 16 lowercase hex digits, zero-padded.
  return fmt::format("openapi-lean-{:016x}.json", siphash13(bytes));
}

std::optional<std::filesystem::path> openapi_cache_path(const config::Env& env, std::string_view docs_base_url) {
  return config::cache_file_path(env, std::filesystem::path(kCacheSubdir) / openapi_cache_file_name(docs_base_url));
}

bool is_openapi_cache_fresh(std::chrono::system_clock::time_point modified,
                            std::chrono::system_clock::time_point now) {
  // A modification time ahead of the clock counts as fresh.
  if (modified > now) return true;
  // The age is truncated to whole seconds, so 59.9 s compares as 59 s.
  auto age = std::chrono::duration_cast<std::chrono::seconds>(now - modified);
  return age < kOpenApiCacheFreshFor;
}

std::optional<nlohmann::json> read_fresh_openapi_cache(const std::optional<std::filesystem::path>& path,
                                                       std::chrono::system_clock::time_point now,
                                                       std::size_t max_bytes) {
  if (!path) return std::nullopt;
  struct stat info {};
  if (::stat(path->c_str(), &info) != 0) return std::nullopt;
  auto modified = std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
  if (!is_openapi_cache_fresh(modified, now)) return std::nullopt;
  auto cached = read_cached_openapi_spec(*path, max_bytes);
  if (!cached) return std::nullopt;
  return std::move(*cached);
}

Result<std::optional<nlohmann::json>> read_cached_openapi_spec(const std::filesystem::path& path,
                                                               std::size_t max_bytes) {
  platform::FileRead file = platform::read_text(path, max_bytes);
  // A missing file is not an error: the result is an empty optional.
  if (file.status == platform::FileRead::Status::Missing) return std::optional<nlohmann::json>();
  if (file.status == platform::FileRead::Status::Failed) {
    return CliError::io(fmt::format("Failed to read {}", path.string()), file.error.source());
  }
  auto value = read_openapi_description(file.content, json::Input::Text);
  if (!value) return CliError::json(fmt::format("Failed to parse {}", path.string()), value.error().to_source());
  return std::optional<nlohmann::json>(std::move(value).value());
}

void write_openapi_cache(const std::optional<std::filesystem::path>& path, const nlohmann::json& spec,
                         std::size_t max_bytes) {
  if (!path) return;
  // The compact text can be longer than what was downloaded (a number such
  // as 1e5 is written out in full).
  const std::string text = json::to_compact_text(spec);
  // Over-long text is dropped without a message, and any older cache file stays in place.
  if (text.size() > max_bytes) return;
  config::write_cache_file(path, text);
}

}  // namespace brv::public_api
