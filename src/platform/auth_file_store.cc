#include "platform/auth_file_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <nlohmann/json.hpp>

#include "platform/atomic_write.h"
#include "text/utf8.h"

namespace brv::platform {
namespace {

using error::ErrorSource;
using error::SourcePtr;

void append_json_string(std::string& out, std::string_view s) {
  static const char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 0xF]);
        } else {
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
}

// Reads the whole file; std::nullopt with errno ENOENT in *err when missing.
std::optional<std::string> read_whole_file(const std::filesystem::path& path, int* err) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *err = errno;
    return std::nullopt;
  }
  std::string data;
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *err = errno;
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    data.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return data;
}

}  // namespace

Result<AuthMap> read_auth_file(const std::filesystem::path& path) {
  int err = 0;
  std::optional<std::string> text = read_whole_file(path, &err);
  if (!text) {
    if (err == ENOENT) return AuthMap{};
    return CliError::io("Failed to read auth.json", ErrorSource::from_errno(err));
  }
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(*text);
  } catch (const nlohmann::json::exception& e) {
    return CliError::json("Failed to parse auth.json", ErrorSource::make(e.what()));
  }
  if (!doc.is_object()) {
    return CliError::json("Failed to parse auth.json",
                          ErrorSource::make(std::string("expected a JSON object, found ") + doc.type_name()));
  }
  AuthMap map;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (!it.value().is_string()) {
      return CliError::json("Failed to parse auth.json",
                            ErrorSource::make(std::string("expected a string value, found ") +
                                              it.value().type_name()));
    }
    map.insert_or_assign(it.key(), it.value().get<std::string>());
  }
  return map;
}

std::string serialize_auth_map(const AuthMap& map) {
  if (map.empty()) return "{}";
  std::string out;
  out.reserve(128);
  out += "{\n";
  bool first = true;
  for (const auto& [id, token] : map) {
    if (!first) out += ",\n";
    first = false;
    out += "  ";
    append_json_string(out, id);
    out += ": ";
    append_json_string(out, token);
  }
  out += "\n}";
  return out;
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

Status AuthFileStore::write(const AuthMap& map) {
  if (prepare_directory_) BRV_TRY_STATUS(prepare_directory_());
  return write_auth_file(path_, map);
}

Result<std::optional<std::string>> AuthFileStore::load_token(std::string_view workspace_id) {
  BRV_TRY(AuthMap map, read_auth_file(path_));
  auto it = map.find(workspace_id);
  if (it == map.end()) return std::optional<std::string>();
  return std::optional<std::string>(it->second);
}

Status AuthFileStore::store_token(std::string_view workspace_id, std::string_view token) {
  BRV_TRY(AuthMap map, read_auth_file(path_));
  map.insert_or_assign(std::string(workspace_id), std::string(token));
  return write(map);
}

Status AuthFileStore::delete_token(std::string_view workspace_id) {
  BRV_TRY(AuthMap map, read_auth_file(path_));
  if (auto it = map.find(workspace_id); it != map.end()) map.erase(it);
  return write(map);
}

}  // namespace brv::platform
