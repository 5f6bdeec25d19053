#pragma once

#include <filesystem>
#include <set>
#include <vector>

#include "archive/archive_link.h"
#include "error/result.h"

// Making the recorded links of an archive real. Extraction never creates a
// link on disk: after the files and directories are written, each link's
// place receives a copy of what it points to. Before a copy it is proven
// that the place and the target resolve inside the destination, that no
// link already in the tree lies on the way to either (nor is the target),
// and that the target is not itself (or inside) a link of the archive. All
// copies draw on one ExtractionBudget, so links cannot multiply an archive
// beyond its limits.
//
// Failures:
//   outside the destination, through or onto a link, user "Unsafe link target in <kind> archive: <link> -> <target>"
//     or onto a link of the archive
//   metadata unreadable (not "not found")           I/O  "Failed to inspect <path>"
//   the target is missing or unreadable             I/O  "Failed to resolve link target for <place>"
//   a file larger than the bytes left               user "<kind> link copies exceed the extraction limit." + size hint
//   no entries left                                 user "<kind> link copies exceed the entry limit." + size hint
//   a directory cannot be created                   I/O  "Failed to create directory <dir>"
//   a directory target meets a non-directory        user "Cannot replace file with directory: <place>"
//   a target directory cannot be listed             I/O  "Failed to read directory <source>"
//   a file cannot be copied                         I/O  "Failed to copy link target <place>"
//   neither a file nor a directory                  user "Unsupported link target in <kind>: <source>"
// Nothing is undone after a failure.
namespace brv::archive {

using LinkPathSet = std::set<RelPath>;

// `destination` as given and `canonical` its canonical form (links resolved,
// absolute); the destination exists. With UnsafeLinks::Skip, a link that
// would be refused as unsafe, or whose target does not exist, is passed over
// and nothing is written for it; the other failures stay.
Status apply_archive_links(const std::filesystem::path& destination, const std::filesystem::path& canonical,
                           const std::vector<ArchiveLink>& links, ExtractionBudget& budget,
                           UnsafeLinks unsafe_links = UnsafeLinks::Refuse);

// The nearest existing path among `destination` joined with `path` and its
// ancestors below the destination must resolve inside `canonical`.
Status ensure_inside_destination(const std::filesystem::path& destination, const std::filesystem::path& canonical,
                                 const RelPath& path, const ArchiveLink& link, ArchiveKind kind);

// Copies `source` (below the destination) to `place` (below the destination),
// recursively, skipping members of `links`.
Status copy_link_target(const std::filesystem::path& destination, const RelPath& source, const RelPath& place,
                        const LinkPathSet& links, const ArchiveLink& link, ExtractionBudget& budget);

CliError unsafe_link_target_error(const ArchiveLink& link, ArchiveKind kind);

// Whether `path` is `base` or lies below it, compared component by component.
bool path_within(const std::filesystem::path& path, const std::filesystem::path& base);

}  // namespace brv::archive
