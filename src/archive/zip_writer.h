#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "error/error_source.h"
#include "error/expected.h"
#include "platform/byte_stream.h"

// A zip archive written with one fixed layout, so that the same files always
// give the same bytes: every entry Deflate-compressed at the writer's level,
// dated 1980-01-01 00:00:00 (DOS time), with no extra fields, no attributes,
// no comments and no encryption; names stored as given (UTF-8 flagged when
// they are not ASCII). Entries are written in the order added; the caller
// adds no directory entries unless it wants them.
//
// The archive goes to a seekable descriptor from its current start (offset
// 0): each local header is written first and its sizes and checksum filled
// in once the entry's data is written, so no data descriptors are used.
// Entries and the archive stay below 4 GiB (no zip64 records): a larger
// file is refused.
namespace brv::archive {

// Why an entry or the archive could not be written: the entry could not be
// started or ended in the format (Format: a name or size the format cannot
// hold), its content could not be read (Read), or the archive not written
// (Write).
struct ZipWriteFailure {
  enum class Stage { Format, Read, Write } stage = Stage::Format;
  error::SourcePtr source;
};

template <typename T>
using ZipWriteResult = Expected<T, ZipWriteFailure>;

class ZipWriter {
public:
  // Writes to `fd`, which the caller keeps open, at Deflate `level` (0 to 9).
  explicit ZipWriter(int fd, int level = 6) : fd_(fd), level_(level) {}

  // Adds one file entry named `name` holding everything `content` yields.
  ZipWriteResult<void> add_file(std::string_view name, platform::ByteSource& content);
  // Writes the central directory and its end record. Nothing may be added
  // afterwards.
  ZipWriteResult<void> finish();

private:
  struct Entry {
    std::string name;
    std::uint32_t crc = 0;
    std::uint32_t compressed = 0;
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
  };

  ZipWriteResult<void> write(std::string_view bytes);

  int fd_;
  int level_;
  std::uint64_t offset_ = 0;
  std::vector<Entry> entries_;
  bool finished_ = false;
};

}  // namespace brv::archive
