/*
 * Reads environment variables either from the running process or from a fixed map. env_var_unicode
 * and env_var_non_empty filter the raw values, and TMPDIR is read raw.
 */
#include "config/env.h"

#include <cstdlib>

#include "text/utf8.h"

namespace brv::config {

std::optional<std::string> ProcessEnv::raw(std::string_view name) const {
  // getenv needs a null-terminated name, so the string_view is copied first.
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void remove_process_variable(const std::string& name) { ::unsetenv(name.c_str()); }

std::optional<std::string> MapEnv::raw(std::string_view name) const {
  // The transparent comparator lets a string_view be found without building a std::string.
  auto it = vars_.find(name);
  if (it == vars_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> env_var_unicode(const Env& env, std::string_view name) {
  auto value = env.raw(name);
  if (!value || !text::is_valid_utf8(*value)) return std::nullopt;
  return value;
}

std::optional<std::string> env_var_non_empty(const Env& env, std::string_view name) {
  auto value = env_var_unicode(env, name);
  if (!value || value->empty()) return std::nullopt;
  return value;
}

std::filesystem::path temp_directory(const Env& env) {
  std::optional<std::string> dir = env.raw("TMPDIR");
  // TMPDIR is not checked for valid UTF-8; an empty value counts as unset.
  if (dir && !dir->empty()) return *dir;
  return "/tmp";
}

}  // namespace brv::config
