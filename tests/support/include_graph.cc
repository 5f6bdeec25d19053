/*
 * Builds the folder-level include graph of the program's sources from their raw text and checks it
 * against a table of allowed edges. read_sources loads each .h and .cc file keyed by its path
 * below the root. include_edges scans every text with find_includes, resolves each directive with
 * resolve_include and keeps only those whose two files lie in different nodes. disallowed_edges
 * then formats every edge that AllowedEdges::allows rejects. The helpers in the anonymous
 * namespace do the path splitting and normalizing that resolution needs.
 */
#include "support/include_graph.h"

#include <fstream>
#include <sstream>

namespace brv::testing {
namespace {

std::string_view skip_include_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// Splits at every '/' and keeps empty pieces: "a//b" gives "a", "", "b", and "" gives a single
// empty piece. The normalizer drops these empty pieces later.
std::vector<std::string> split_include_path(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
    parts.emplace_back(path.substr(start, end - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return parts;
}

// `parts` with "" and "." dropped and ".." taken back; "" when a ".." would
// leave the root.
std::string normalized_include_path(const std::vector<std::string>& parts) {
  std::vector<std::string> kept;
  for (const std::string& part : parts) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // A ".." with nothing left to take back would climb above src/, so the whole path names no
      // file.
      if (kept.empty()) return "";
      kept.pop_back();
      continue;
    }
    kept.push_back(part);
  }
  std::string out;
  for (const std::string& part : kept) {
    if (!out.empty()) out += '/';
    out += part;
  }
  return out;
}

// A file at the top of src/ has no slash and gets "". A quoted include from it becomes "/foo.h",
// and the empty first piece of that is dropped, giving "foo.h".
std::string include_folder_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

bool has_include_prefix(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

std::vector<IncludeDirective> find_includes(std::string_view text) {
  std::vector<IncludeDirective> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = skip_include_blanks(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line.front() != '#') continue;
    line = skip_include_blanks(line.substr(1));
    if (!has_include_prefix(line, "include")) continue;
    // The prefix test also matches longer words such as "include_next". Those lines are dropped
    // because a quote or '<' must follow.
    line = skip_include_blanks(line.substr(7));
    if (line.empty() || (line.front() != '"' && line.front() != '<')) continue;
    const bool angled = line.front() == '<';
    // The search starts at 1 so the opening quote is not also taken as the closing one. A
    // directive without a closing mark is skipped.
    const std::size_t close = line.find(angled ? '>' : '"', 1);
    if (close == std::string_view::npos) continue;
    out.push_back({std::string(line.substr(1, close - 1)), angled});
  }
  return out;
}

std::string resolve_include(const IncludeDirective& directive, std::string_view from,
                            const std::set<std::string>& top_folders,
                            const std::function<bool(const std::string&)>& exists) {
  if (!directive.angled) {
    // From "commands/auth/login.cc", the target "../context.h" becomes
    // "commands/auth/../context.h", which normalizes to "commands/context.h".
    const std::string beside = normalized_include_path(split_include_path(include_folder_of(from) + "/" + directive.target));
    const bool relative = has_include_prefix(directive.target, "./") || has_include_prefix(directive.target, "../");
    if (relative) return beside;
    if (!beside.empty() && exists(beside)) return beside;
  }
  const std::vector<std::string> parts = split_include_path(directive.target);
  // A one-part target such as <vector> names no program file, and neither does one whose first
  // folder is not a top folder, such as <nlohmann/json.hpp>.
  if (parts.size() < 2 || !top_folders.count(parts.front())) return "";
  return normalized_include_path(parts);
}

std::string node_of(std::string_view path) {
  const std::vector<std::string> parts = split_include_path(path);
  // "commands/auth/login.cc" gives "commands/auth". "commands/context.h" has only two parts and
  // gives "commands". "platform/x.h" gives "platform". A file directly in src/ is its own node.
  if (parts.size() < 3 || parts[0] != "commands") return parts[0];
  return "commands/" + parts[1];
}

std::vector<IncludeEdge> include_edges(const std::map<std::string, std::string>& sources) {
  std::set<std::string> top_folders;
  for (const auto& [path, text] : sources) {
    // Only paths with a slash add a folder, so a file at the top of src/ never makes its own name
    // a top folder.
    if (path.find('/') != std::string::npos) top_folders.insert(split_include_path(path).front());
  }
  const auto exists = [&sources](const std::string& path) { return sources.count(path) > 0; };
  std::vector<IncludeEdge> edges;
  for (const auto& [path, text] : sources) {
    for (const IncludeDirective& directive : find_includes(text)) {
      const std::string target = resolve_include(directive, path, top_folders, exists);
      if (target.empty()) continue;
      IncludeEdge edge{path, target};
      // Includes inside one node are dropped. An include from a family into a file directly in
      // commands/ crosses nodes and is kept.
      if (edge.from_node() != edge.to_node()) edges.push_back(std::move(edge));
    }
  }
  return edges;
}

std::map<std::string, std::string> read_sources(const std::filesystem::path& src_root) {
  std::map<std::string, std::string> sources;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src_root)) {
    if (!entry.is_regular_file()) continue;
    const std::string extension = entry.path().extension().string();
    if (extension != ".h" && extension != ".cc") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    sources[std::filesystem::relative(entry.path(), src_root).generic_string()] = text.str();
  }
  return sources;
}

bool AllowedEdges::has_row(const std::string& node) const {
  return rows.count(node) > 0 || top.count(node) > 0 || has_include_prefix(node, "commands/");
}

bool AllowedEdges::allows(const std::string& from, const std::string& to) const {
  // The checks go in order: self and top nodes first, then a node's own row, which wins over
  // family_row. A node that has no row and is not a family may include only itself.
  if (from == to || top.count(from) > 0) return true;
  if (const auto row = rows.find(from); row != rows.end()) return row->second.count(to) > 0;
  return has_include_prefix(from, "commands/") && family_row.count(to) > 0;
}

std::vector<std::string> disallowed_edges(const std::vector<IncludeEdge>& edges, const AllowedEdges& allowed) {
  std::vector<std::string> out;
  for (const IncludeEdge& edge : edges) {
    if (allowed.allows(edge.from_node(), edge.to_node())) continue;
    out.push_back(edge.from_file + " includes " + edge.to_file + " (" + edge.from_node() + " -> " + edge.to_node() +
                  ")");
  }
  return out;
}

}  // namespace brv::testing
