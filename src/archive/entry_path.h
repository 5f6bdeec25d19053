#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Archive entry paths as components, and their mapping into the extraction
// root.
//
// A path splits the way the file system reads it: "/" separates, repeated
// separators and inner "." components fall away (a/./b is a, b), a trailing
// separator is ignored, a leading "/" is a root component and a leading "."
// stays as a current-directory component. ".." is always a parent component.
namespace brv::archive {

enum class PartKind : std::uint8_t { Root, Current, Parent, Normal };

struct PathPart {
  PartKind kind;
  std::string name;  // the text of a Normal part; "/", "." or ".." otherwise
  bool operator==(const PathPart&) const = default;
};

std::vector<PathPart> split_path(std::string_view path);
// The parts joined with "/" (a root part shows as the leading "/").
std::string join_parts(const std::vector<PathPart>& parts);

// An entry path mapped into the extraction root: the text shown in messages
// and its parts.
struct MappedPath {
  std::string text;
  std::vector<PathPart> parts;
};

// Source archives: the path exactly as stored.
MappedPath map_source_entry(std::string_view stored);

// Template archives: the first component is dropped, whatever it is (the
// repository folder; the root of an absolute path). With a subdirectory the
// rest must begin with it, compared part by part, and it is taken off the
// front (equal paths give the empty path); otherwise there is no mapped
// path. Never refuses anything else: ".." survives for the caller to reject.
std::optional<MappedPath> strip_template_prefix(std::string_view stored,
                                                const std::optional<std::string>& subdirectory);

// A path below the extraction root as plain names only ("." parts dropped);
// empty for the root itself. Ordered part by part.
using RelPath = std::vector<std::string>;

// The names of `parts` when every part is a plain name or "."; nullopt when
// one is a root or "..".
std::optional<RelPath> safe_relative(const std::vector<PathPart>& parts);
// The names joined with "/".
std::string rel_text(const RelPath& path);
// Whether `prefix` is `path` or a leading part of it.
bool rel_starts_with(const RelPath& path, const RelPath& prefix);

// Where a symbolic link at `link` (a safe relative path) points: `target`'s
// parts applied to the link's parent ("." skipped, ".." drops a name, a name
// is appended). Nullopt when the target is absolute or climbs above the root.
std::optional<RelPath> resolve_symlink_target(const RelPath& link, std::string_view target);

}  // namespace brv::archive
