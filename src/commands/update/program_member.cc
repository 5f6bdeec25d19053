/*
 * Streams a gzip-compressed tar archive from an open descriptor and copies one regular-file entry,
 * the one whose path matches, into another descriptor. Entries are visited in order and the first
 * match ends the scan, so a later entry with the same path is never read. The entry's declared
 * size is checked against the limit before any byte is written.
 */
#include "commands/update/program_member.h"

#include <unistd.h>

#include <cerrno>

#include "archive/gzip_source.h"
#include "archive/tar_stream.h"
#include "platform/unique_fd.h"

namespace brv::commands::update {
namespace {

CliError extract_failed(error::SourcePtr source) {
  return CliError::make(CliError::Kind::User, "Failed to extract archive", std::nullopt, std::move(source));
}

// Leading "./" pieces are stripped again and again, so "././brv-x/brv" matches "brv-x/brv"; the
// wanted path is compared as given.
bool same_member(std::string_view stored, std::string_view wanted) {
  while (stored.size() >= 2 && stored.substr(0, 2) == "./") stored.remove_prefix(2);
  return stored == wanted;
}

}  // namespace

Result<bool> extract_program(int archive, std::string_view member_path, int destination) {
  // Rewinding makes the read start at the archive's first byte whatever the descriptor's current
  // offset.
  if (::lseek(archive, 0, SEEK_SET) < 0) return extract_failed(error::ErrorSource::from_errno(errno));
  archive::GzipSource source(archive, kProgramLimitBytes + 64 * 1024);
  std::unique_ptr<archive::TarReader> reader = archive::TarReader::open(source);
  if (!reader) return extract_failed(error::ErrorSource::make("the archive could not be opened"));

  archive::TarEntry entry;
  for (;;) {
    switch (reader->next(entry)) {
      case archive::TarReader::Step::End:
        return false;
      case archive::TarReader::Step::Failed:
        return extract_failed(reader->failure());
      case archive::TarReader::Step::BadPath:
        // An entry whose path the reader rejects is skipped; it does not fail the extraction.
        continue;
      case archive::TarReader::Step::Entry:
        break;
    }
    if (entry.type != archive::TarEntryType::File || !same_member(entry.path, member_path)) continue;
    // Checked before copying, so an oversized program leaves nothing in `destination`.
    if (entry.size > kProgramLimitBytes) {
      return extract_failed(error::ErrorSource::make("the program is larger than the limit"));
    }
    bool write_failed = false;
    IoStatus copied = reader->read_data([&](std::string_view bytes) -> IoStatus {
      if (IoStatus written = platform::write_all(destination, bytes); !written) {
        write_failed = true;
        return written;
      }
      return {};
    });
    if (!copied) {
      // Both kinds of failure arrive as the same IoStatus. `write_failed` tells a destination
      // failure (an I/O error) apart from an archive-read failure (an extraction error).
      if (write_failed) return CliError::io("Failed to write extracted binary", copied.error());
      return extract_failed(copied.error());
    }
    return true;
  }
}

}  // namespace brv::commands::update
