#include "output/template_entry_path.h"

#include <vector>

namespace brv::output {
namespace {

// The "/"-separated components of a relative path without empty and "."
// components; a leading "." counts as a component of its own, as it names the
// archive's top level when the archive was made from ".".
std::vector<std::string_view> components(std::string_view path, bool keep_leading_dot) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (!part.empty() && (part != "." || (keep_leading_dot && start == 0))) parts.push_back(part);
    start = end + 1;
  }
  return parts;
}

}  // namespace

std::optional<std::filesystem::path> template_entry_relative_path(std::string_view entry_path,
                                                                  const std::optional<std::string>& subdirectory) {
  if (!entry_path.empty() && entry_path.front() == '/') return std::nullopt;
  std::vector<std::string_view> parts = components(entry_path, true);
  for (std::string_view part : parts) {
    if (part == "..") return std::nullopt;
  }
  if (!parts.empty()) parts.erase(parts.begin());

  std::size_t skip = 0;
  if (subdirectory) {
    const std::vector<std::string_view> prefix = components(*subdirectory, false);
    if (prefix.size() > parts.size()) return std::nullopt;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
      if (prefix[i] != parts[i]) return std::nullopt;
    }
    skip = prefix.size();
  }

  std::filesystem::path out;
  for (std::size_t i = skip; i < parts.size(); ++i) out /= std::filesystem::path(parts[i]);
  return out;
}

}  // namespace brv::output
