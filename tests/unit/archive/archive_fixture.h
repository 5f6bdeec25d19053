#pragma once

// Shared by the archive tests: downloaded-archive files made from bytes, and
// the checking pass run over them.

#include <unistd.h>

#include <string>

#include "archive/sanitize.h"
#include "support/raw_tar.h"
#include "support/temp_dir.h"

namespace brv::archive::test {

inline ArchiveFile archive_file(const std::filesystem::path& dir, const std::string& bytes) {
  auto file = ArchiveFile::create(dir);
  if (!file) throw std::runtime_error("cannot create archive file");
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(file->fd(), bytes.data() + done, bytes.size() - done);
    if (n <= 0) throw std::runtime_error("cannot write archive file");
    done += static_cast<std::size_t>(n);
  }
  return std::move(*file);
}

inline Result<SanitizedArchive> check_source(const std::filesystem::path& dir, const std::string& gz,
                                             std::uint64_t max_bytes = kExtractLimitBytes,
                                             std::uint64_t max_entries = kExtractLimitEntries) {
  ArchiveFile archive = archive_file(dir, gz);
  return unpack_source_archive(archive, max_bytes, max_entries, ArchiveKind::Source);
}

inline Result<SanitizedArchive> check_template(const std::filesystem::path& dir, const std::string& gz,
                                               const std::optional<std::string>& subdirectory = std::nullopt) {
  ArchiveFile archive = archive_file(dir, gz);
  return unpack_template_archive(archive, subdirectory, kExtractLimitBytes, kExtractLimitEntries,
                                 ArchiveKind::Template);
}

}  // namespace brv::archive::test
