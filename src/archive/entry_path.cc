/*
 * Splits archive entry paths into typed components and maps them below the extraction root.
 * split_path is the base for the rest. map_source_entry and strip_template_prefix turn stored
 * names into a MappedPath. safe_relative reduces parts to plain names or refuses them, and
 * resolve_symlink_target applies a link's target to the link's parent. join_parts and rel_text
 * turn the two forms back into text.
 */
#include "archive/entry_path.h"

namespace brv::archive {

std::vector<PathPart> split_path(std::string_view path) {
  std::vector<PathPart> parts;
  std::size_t pos = 0;
  // A run of leading slashes becomes one Root part: "//a" gives Root, a.
  if (!path.empty() && path.front() == '/') {
    parts.push_back({PartKind::Root, "/"});
    while (pos < path.size() && path[pos] == '/') ++pos;
  }
  bool first = true;
  while (pos < path.size()) {
    std::size_t end = path.find('/', pos);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view name = path.substr(pos, end - pos);
    if (name == "..") {
      parts.push_back({PartKind::Parent, ".."});
    } else if (name == ".") {
      // A "." survives only as the very first part: "./a/./b" gives Current, a, b, but "/./a"
      // gives Root, a because parts already holds the root.
      if (first && parts.empty()) parts.push_back({PartKind::Current, "."});
    } else if (!name.empty()) {
      parts.push_back({PartKind::Normal, std::string(name)});
    }
    if (!name.empty()) first = false;
    pos = end + 1;
  }
  return parts;
}

std::string join_parts(const std::vector<PathPart>& parts) {
  std::string out;
  for (const PathPart& part : parts) {
    if (part.kind == PartKind::Root) {
      out = "/";
      continue;
    }
    // No separator is added right after a root, so Root, a joins as "/a" and not "//a".
    if (!out.empty() && out.back() != '/') out += '/';
    out += part.name;
  }
  return out;
}

MappedPath map_source_entry(std::string_view stored) { return {std::string(stored), split_path(stored)}; }

std::optional<MappedPath> strip_template_prefix(std::string_view stored,
                                                const std::optional<std::string>& subdirectory) {
  std::vector<PathPart> parts = split_path(stored);
  // The first part goes whatever its kind: "repo/src/x" becomes src, x, and "/etc/x" becomes etc,
  // x.
  if (!parts.empty()) parts.erase(parts.begin());
  if (subdirectory) {
    const std::vector<PathPart> prefix = split_path(*subdirectory);
    // Parts are compared with their kinds. With subdirectory "src", "repo/src" gives the empty
    // path and "repo/srcx/y" gives nullopt.
    if (prefix.size() > parts.size()) return std::nullopt;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
      if (!(prefix[i] == parts[i])) return std::nullopt;
    }
    parts.erase(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(prefix.size()));
  }
  std::string text = join_parts(parts);
  return MappedPath{std::move(text), std::move(parts)};
}

std::optional<RelPath> safe_relative(const std::vector<PathPart>& parts) {
  RelPath out;
  for (const PathPart& part : parts) {
    switch (part.kind) {
      case PartKind::Normal:
        out.push_back(part.name);
        break;
      case PartKind::Current:
        break;
      case PartKind::Root:
      case PartKind::Parent:
        return std::nullopt;
    }
  }
  return out;
}

std::string rel_text(const RelPath& path) {
  std::string out;
  for (const std::string& name : path) {
    if (!out.empty()) out += '/';
    out += name;
  }
  return out;
}

bool rel_starts_with(const RelPath& path, const RelPath& prefix) {
  if (prefix.size() > path.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (path[i] != prefix[i]) return false;
  }
  return true;
}

std::optional<RelPath> resolve_symlink_target(const RelPath& link, std::string_view target) {
  RelPath out(link.begin(), link.end());
  // Resolution starts from the link's parent: link a/b/l with target ../c gives a, c.
  if (!out.empty()) out.pop_back();
  for (const PathPart& part : split_path(target)) {
    switch (part.kind) {
      case PartKind::Current:
        break;
      case PartKind::Parent:
        // ".." at the root refuses instead of clamping: link l with target ../x gives nullopt.
        if (out.empty()) return std::nullopt;
        out.pop_back();
        break;
      case PartKind::Normal:
        out.push_back(part.name);
        break;
      case PartKind::Root:
        return std::nullopt;
    }
  }
  return out;
}

}  // namespace brv::archive
