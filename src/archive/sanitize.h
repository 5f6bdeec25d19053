#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_kind.h"
#include "archive/archive_link.h"
#include "archive/download.h"
#include "error/result.h"

// The checking pass over a downloaded archive. The gzip-compressed tar is read
// once, as a stream (the decompressed stream capped at 1 GiB and one byte);
// every entry path is mapped into the extraction root and checked; files
// and directories that pass are copied into a second, plain tar archive in a
// temporary file beside the download (the sanitized archive) under their
// mapped paths; link entries are recorded, never copied; entries and header
// sizes are counted against the caller's limits; the gzip trailer is checked.
//
// Mapping: a Source entry keeps its stored path; a Template entry loses its
// first component and, with a subdirectory, everything outside it
// (strip_template_prefix). Entries without a mapped path, or with an empty
// one, are skipped and not counted.
//
// Failures (I/O errors carry the reader's or the system's error as source):
//   the download cannot be opened          I/O  "Failed to open temporary <kind> archive"
//   the sanitized file cannot be made      I/O  "Failed to create sanitized <kind> archive"
//   the reader cannot be set up            I/O  "Failed to read <kind> archive"
//   not gzip, corrupt or truncated, a bad  I/O  "Failed to read <kind> archive entry"
//     tar header
//   an entry path cannot be read           I/O  "Failed to read archive entry path"
//   a root or ".." after mapping           user "Unsafe path in <kind> archive: <path>"
//   header sizes above max_bytes           user "<kind> contents exceed the <n> MiB extraction limit." + size hint
//   more than max_entries entries          user "<kind> contains more than <max> entries." + size hint
//   a first component that is not UTF-8    user "<kind> path is not valid UTF-8: <path>"
//   not a file, directory or link          user "Unsupported entry type in <kind> archive: <path>"
//   entry data unreadable or unwritable    I/O  "Failed to prepare <kind> entry <path>"
//   a link without a target                user "<kind> archive link '<path>' has no target."
//   a link target that is empty, absolute, user "Unsafe link target in <kind> archive: <path> -> <target>"
//     outside the subdirectory or above
//     the root
//   a bad trailer or an early end          I/O  "Failed to validate <kind> gzip trailer"
//   over 1 GiB decompressed                user "<kind> contents exceed the 1024 MiB extraction limit." + size hint
//   the sanitized archive cannot be ended  I/O  "Failed to prepare <kind> archive"
// Paths in messages are shown with control characters removed.
namespace brv::archive {

inline constexpr std::uint64_t kExtractLimitBytes = 512 * kMiB;
inline constexpr std::uint64_t kExtractLimitEntries = 100'000;
// What the decompressed stream may hold at most, checked after the trailer.
inline constexpr std::uint64_t kDecompressedLimitBytes = 1024 * kMiB;

struct SanitizedArchive {
  std::vector<std::string> top_level_names;  // distinct, ascending byte order
  std::vector<ArchiveLink> links;            // archive order
  ExtractionBudget budget;
  ArchiveFile sanitized_file;  // complete with its end-of-archive blocks
  std::uint64_t entry_count = 0;
  ArchiveKind kind = ArchiveKind::Source;
  UnsafeLinks unsafe_links = UnsafeLinks::Refuse;
};

Result<SanitizedArchive> unpack_template_archive(const ArchiveFile& archive,
                                                 const std::optional<std::string>& subdirectory,
                                                 std::uint64_t max_bytes, std::uint64_t max_entries,
                                                 ArchiveKind kind, UnsafeLinks unsafe_links = UnsafeLinks::Refuse);

Result<SanitizedArchive> unpack_source_archive(const ArchiveFile& archive, std::uint64_t max_bytes,
                                               std::uint64_t max_entries, ArchiveKind kind);

// "<kind> contents exceed the <n> MiB extraction limit." (n = limit / 1 MiB,
// rounded down) with the kind's size hint; a user error.
CliError extraction_limit_error(std::uint64_t limit_bytes, ArchiveKind kind);

// An archive path as messages show it: control characters removed, bytes
// that are not UTF-8 replaced.
std::string shown_path(std::string_view path);

}  // namespace brv::archive
