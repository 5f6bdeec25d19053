#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "error/error_source.h"
#include "error/expected.h"
#include "platform/byte_stream.h"

// Reading a zip archive from a descriptor: its central directory, then one
// entry at a time, decompressed (stored or Deflate) and checked against its
// recorded size and CRC-32. Archives that need zip64 records, split
// archives and encrypted entries are refused. Nothing is trusted: offsets
// and sizes are checked against the file, and what an entry yields is
// counted against the caller's limit, whatever its header declares.
namespace brv::archive {

struct ZipEntryInfo {
  std::string name;  // as stored (bytes)
  std::uint16_t made_by = 0;
  std::uint32_t external_attributes = 0;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::uint64_t compressed = 0;
  std::uint64_t size = 0;
  std::uint64_t local_offset = 0;
};

// Why an entry could not be copied out: the archive is damaged or cannot be
// read (Damaged), the sink refused (Write), or the entry yields more than
// the limit (Limit).
// Whether the entry records a Unix file type other than a regular file or a
// directory (a symbolic link, a device, ...).
bool zip_entry_is_special(const ZipEntryInfo& entry);

struct ZipReadFailure {
  enum class Kind { Damaged, Write, Limit } kind = Kind::Damaged;
  error::SourcePtr source;
};

class ZipReader {
public:
  // Reads the central directory of the archive at `fd` (kept open by the
  // caller). A failure's text says what is wrong with the archive.
  static Expected<ZipReader, error::SourcePtr> open(int fd);

  const std::vector<ZipEntryInfo>& entries() const { return entries_; }

  // Writes the decompressed content of `entry` to `out`, at most
  // `max_bytes` of it.
  Expected<void, ZipReadFailure> extract(const ZipEntryInfo& entry, platform::ByteSink& out,
                                         std::uint64_t max_bytes) const;

private:
  ZipReader(int fd, std::uint64_t file_size) : fd_(fd), file_size_(file_size) {}

  int fd_;
  std::uint64_t file_size_;
  std::vector<ZipEntryInfo> entries_;
};

}  // namespace brv::archive
