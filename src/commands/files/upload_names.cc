/*
 * Derives file names and content types for uploads: a default name from detected content, a name
 * from the last non-empty path segment of an HTTPS external URL, and a content type from an
 * explicit value or the name's extension.
 */
#include "commands/files/upload_names.h"

#include <filesystem>

#include "public_api/request_url.h"
#include "public_api/upload_content_type.h"

namespace brv::commands::files {
namespace {

bool is_https_scheme(std::string_view url) {
  constexpr std::string_view kScheme = "https:";
  if (url.size() < kScheme.size()) return false;
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    char c = url[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kScheme[i]) return false;
  }
  return true;
}

// The path of a URL as the parser wrote it ("https://host[:port]/path?query#fragment").
std::string_view serialized_url_path(std::string_view url) {
  const std::size_t authority = url.find("://");
  if (authority == std::string_view::npos) return {};
  const std::size_t path = url.find('/', authority + 3);
  if (path == std::string_view::npos) return {};
  std::string_view rest = url.substr(path);
  return rest.substr(0, rest.find_first_of("?#"));
}

}  // namespace

std::string default_upload_file_name(const std::optional<std::string>& name, std::string_view leading,
                                     const public_api::MediaTypeTable& table) {
  // A given name is used as it is, even when empty; otherwise the type is detected from the
  // leading bytes alone and a name is built from it.
  if (name) return *name;
  return public_api::upload_file_name_for_type(
      public_api::resolve_upload_content_type(std::nullopt, std::nullopt, leading, table), table);
}

std::optional<std::string> external_url_file_name(std::string_view url) {
  // The scheme is judged as the parser writes it (in lower case).
  Result<std::string> parsed = public_api::parse_absolute_url(url);
  if (!parsed || !is_https_scheme(*parsed)) return std::nullopt;
  std::string_view path = serialized_url_path(*parsed);
  // Trailing slashes are skipped: "/a/b/" yields "b", while "/" yields no name.
  while (!path.empty()) {
    const std::size_t slash = path.rfind('/');
    std::string_view segment = path.substr(slash + 1);
    if (!segment.empty()) return std::string(segment);
    if (slash == std::string_view::npos) break;
    path = path.substr(0, slash);
  }
  return std::nullopt;
}

std::optional<std::string> external_upload_content_type(const std::optional<std::string>& explicit_type,
                                                        const std::optional<std::string>& file_name,
                                                        const public_api::MediaTypeTable& table) {
  // A type of only spaces counts as absent; an extension missing from the table gives no type
  // instead of a default.
  if (explicit_type && public_api::has_non_space(*explicit_type)) return *explicit_type;
  if (!file_name) return std::nullopt;
  auto extension = public_api::path_extension(std::filesystem::path(*file_name));
  if (!extension) return std::nullopt;
  if (auto type = table.lookup(*extension)) return std::string(*type);
  return std::nullopt;
}

}  // namespace brv::commands::files
