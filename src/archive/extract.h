#pragma once

#include <cstdint>
#include <filesystem>

#include "archive/sanitize.h"
#include "error/result.h"

// Unpacking a sanitized archive into a destination directory, then making
// its recorded links real (links.h).
//
//   1. When the destination exists: it is canonicalized; every link's parent,
//      place and target must resolve inside it; and no entry of the archive
//      may meet a symbolic link already in the tree, on its way or at its
//      place. Nothing is written before these checks pass.
//   2. The entries are written below the destination (created when missing)
//      through directory descriptors that never follow a link; files are
//      created anew (an existing file is replaced, not written through),
//      modification times restored; permission bits keep at most 0777 (no
//      set-user-ID, set-group-ID or sticky bit), less the umask; ownership
//      and extended attributes are not restored.
//   3. The links are copied, drawing on the archive's budget.
//
// Failures: "Failed to canonicalize <D>", "Failed to rewind sanitized <kind>
// archive", "Failed to safely extract <kind> into <D>" (I/O errors; a link
// met by an entry is one of these), and those of links.h. What was written
// before a failure stays.
namespace brv::archive {

// Returns the archive's entry count (link copies are not part of it).
Result<std::uint64_t> extract_archive_safely(const SanitizedArchive& archive,
                                             const std::filesystem::path& destination);

}  // namespace brv::archive
