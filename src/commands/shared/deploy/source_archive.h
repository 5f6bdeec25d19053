#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive_file.h"
#include "platform/byte_stream.h"
#include "error/result.h"

// The source archive of a deploy: one tar entry per source entry, in order,
// named by the entry's text and read from its canonical target, so a link is
// never stored as a link (a linked file is stored as a file with the
// target's content and metadata under the link's path).
namespace brv::commands::shared::deploy {

// Writes the gzip-compressed archive of `entries` (paths relative to
// `project_dir`) into `out`. Failures: the errors of resolve_project_root
// and resolve_source_file, "Failed to add <entry> to archive", "Failed to
// finish tar archive", "Failed to finish gzip compression".
Status write_source_archive(const std::filesystem::path& project_dir, const std::vector<std::string>& entries,
                            platform::ByteSink& out);

// The same into a new private file in `temp_dir`, removed again on failure.
Result<archive::ArchiveFile> build_source_archive(const std::filesystem::path& project_dir,
                                                  const std::vector<std::string>& entries,
                                                  const std::filesystem::path& temp_dir);

}  // namespace brv::commands::shared::deploy
