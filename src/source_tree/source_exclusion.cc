#include "source_tree/source_exclusion.h"

namespace brv::source_tree {
namespace {

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool excluded_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name == ".env" || name.starts_with(".env.")) return true;
  return name.starts_with("workers.") && name.ends_with(".json");
}

// The last component of `path` split at "/" and "\", with empty and "."
// components skipped the way a path's components are read (a leading "." is
// kept); empty when there is none.
std::string_view last_component(std::string_view path) {
  std::string_view last;
  bool first = true;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (!part.empty() && (part != "." || first)) last = part;
    if (!part.empty() || end == 0) first = false;
    start = end + 1;
  }
  return last;
}

}  // namespace

bool is_excluded_source_path(std::string_view path) {
  for (std::string_view part : {"node_modules/", "node_modules\\", "dist/", "dist\\"}) {
    if (contains(path, part)) return true;
  }
  return excluded_name(last_component(path));
}

}  // namespace brv::source_tree
