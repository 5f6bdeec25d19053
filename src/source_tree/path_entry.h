#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string_view>

#include "archive/tar_writer.h"
#include "error/io_result.h"

// Archive entries made from objects on disk, with the metadata every deploy
// archive records: mode 0644 for a file (0444 when it is read-only, that is
// when its owner may not write it), 0755 for a directory (0555 when
// read-only), and the last-modification time in whole seconds.
namespace brv::source_tree {

enum class LinkPolicy {
  Refuse,  // a link at the path itself is a failure
  Follow,  // a link counts as what it points to
};

archive::TarEntryFacts entry_facts(const struct stat& st);

// Adds the object at `source` under `name`: a directory as a directory
// entry without data, a regular file with its content (exactly the size it
// had when opened). Anything else (a device, a pipe, a socket) is refused
// without being opened. Returns the failure, null on success.
IoStatus add_path_entry(archive::TarWriter& writer, std::string_view name,
                                              const std::filesystem::path& source, LinkPolicy links);

}  // namespace brv::source_tree
