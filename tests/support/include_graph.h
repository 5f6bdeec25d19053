#pragma once

// The include graph of the program's sources, folder by folder, and the check
// of its edges against a table of allowed ones.
//
// A file's node is its top folder below src/ ("platform", "tui"), except in
// commands/: a command family is "commands/<family>" (commands/shared
// included), and the files directly in commands/ (the context, the API
// session, the leaf-run helpers) are the node "commands".

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace brv::testing {

// One include directive as written.
struct IncludeDirective {
  std::string target;   // between the quotes or angle brackets
  bool angled = false;  // <...>
  bool operator==(const IncludeDirective&) const = default;
};

// Every include directive of a source text, in order: "#include" with any
// spaces or tabs before and after the '#', in both forms. Directives inside
// comments are not told apart from real ones.
std::vector<IncludeDirective> find_includes(std::string_view text);

// The file below src/ that `directive`, written in `from` (a path below
// src/ with "/" separators), names, or "" when it names none of the
// program's files. A quoted include is first taken relative to the
// including file's folder (as the compiler does) when `exists` says such a
// file is there, or always when it starts with "./" or "../"; then, as an
// angled one, relative to src/ when its first component is one of
// `top_folders`. A path that leaves src/ names none.
std::string resolve_include(const IncludeDirective& directive, std::string_view from,
                            const std::set<std::string>& top_folders,
                            const std::function<bool(const std::string&)>& exists);

// The node of a file below src/ (see above).
std::string node_of(std::string_view path);

// One include that crosses from one node to another.
struct IncludeEdge {
  std::string from_file;  // below src/
  std::string to_file;
  std::string from_node() const { return node_of(from_file); }
  std::string to_node() const { return node_of(to_file); }
};

// The edges between distinct nodes of the files in `sources` (path below
// src/ → text).
std::vector<IncludeEdge> include_edges(const std::map<std::string, std::string>& sources);

// Every source (.h, .cc) below `src_root`, read whole, keyed by its path
// below it.
std::map<std::string, std::string> read_sources(const std::filesystem::path& src_root);

// Which nodes each node may include. A node named in `rows` may include the
// nodes of its row; a command family without a row of its own (any other
// "commands/<name>" node) may include `family_row`; a node of `top` (the
// process entry) may include every node.
struct AllowedEdges {
  std::map<std::string, std::set<std::string>> rows;
  std::set<std::string> family_row;
  std::set<std::string> top;

  bool has_row(const std::string& node) const;
  bool allows(const std::string& from, const std::string& to) const;
};

// One line per edge the table does not allow: "<from file> includes <to
// file> (<from node> -> <to node>)".
std::vector<std::string> disallowed_edges(const std::vector<IncludeEdge>& edges, const AllowedEdges& allowed);

}  // namespace brv::testing
