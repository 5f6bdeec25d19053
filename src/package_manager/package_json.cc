/*
 * Reads `dir`/package.json up to kMaxPackageJsonBytes and pulls single string members out of it;
 * every failure collapses to an absent value.
 */
#include "package_manager/package_json.h"

#include <nlohmann/json.hpp>

#include "json/read_value.h"
#include "platform/file_read.h"
#include "text/white_space.h"

namespace brv::package_manager {

std::optional<std::string> read_package_manager_field(const std::filesystem::path& dir) {
  platform::FileRead file = platform::read_file(dir / "package.json", kMaxPackageJsonBytes);
  if (!file.ok()) return std::nullopt;
  auto document = json::parse_value(file.content, json::Input::Bytes);
  // A top-level array or string yields nothing.
  if (!document || !document->is_object()) return std::nullopt;
  auto member = document->find("packageManager");
  if (member == document->end() || !member->is_string()) return std::nullopt;
  return member->get<std::string>();
}

std::optional<std::string> read_package_json_brivel_field(const std::filesystem::path& dir, std::string_view key) {
  platform::FileRead file = platform::read_file(dir / "package.json", kMaxPackageJsonBytes);
  if (!file.ok()) return std::nullopt;
  auto document = json::parse_value(file.content, json::Input::Bytes);
  if (!document || !document->is_object()) return std::nullopt;
  auto brivel = document->find("brivel");
  if (brivel == document->end() || !brivel->is_object()) return std::nullopt;
  auto member = brivel->find(std::string(key));
  if (member == brivel->end() || !member->is_string()) return std::nullopt;
  // Trimming repeats until neither end has white space, so " pnpm " becomes "pnpm"; a value of
  // only spaces ends up empty.
  std::string_view value = member->get_ref<const std::string&>();
  while (std::size_t n = text::leading_white_space_length(value)) value.remove_prefix(n);
  while (std::size_t n = text::trailing_white_space_length(value)) value.remove_suffix(n);
  if (value.empty()) return std::nullopt;
  return std::string(value);
}

std::string_view package_manager_name(std::string_view value) {
  // find gives npos when there is no "@", and substr then keeps the whole value. A leading "@", as
  // in "@scope/x", gives an empty name.
  return value.substr(0, value.find('@'));
}

}  // namespace brv::package_manager
