#pragma once

#include <cstdint>

#include "archive/archive_kind.h"
#include "archive/entry_path.h"

// What the checking pass of an archive keeps of its link entries, and the
// budget that the copies made for them draw on.
namespace brv::archive {

// One link entry. Neither path holds a root or "..": the link's place is
// never the root itself; an empty target is the root.
struct ArchiveLink {
  RelPath link_path;
  RelPath target_path;
  bool operator==(const ArchiveLink&) const = default;
};

// What happens to a link entry whose target is missing, unsafe (above the
// root, absolute, outside the subdirectory) or cannot be copied safely when
// the links are made real: the archive is refused, or — for the as-code
// template — the link is passed over silently and nothing is written for it.
enum class UnsafeLinks { Refuse, Skip };

// What is left of the caller's limits after the archive's own entries. Every
// file or directory a link copy makes takes one entry; a file also takes its
// length in bytes.
struct ExtractionBudget {
  std::uint64_t remaining_bytes = 0;
  std::uint64_t remaining_entries = 0;
  ArchiveKind kind = ArchiveKind::Source;
};

}  // namespace brv::archive
