/*
 * Streams files into a zip archive. add_file writes a local header with the checksum and sizes
 * zeroed, deflates the content through write() so that every byte lands in offset_, then goes back
 * with pwrite to fill in the checksum and sizes. finish turns the recorded entries into the
 * central directory and end record. Entry and directory offsets come from offset_, counted from
 * the writer's start, not from the descriptor's position. Every add_file must come before finish,
 * which sets finished_ so that later calls are refused.
 */
#include "archive/zip_writer.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <span>

#include "platform/unique_fd.h"
#include "platform/zlib_library.h"

namespace brv::archive {
namespace {

// Largest value a 32-bit size or offset field holds; this writer writes no zip64 records.
constexpr std::uint64_t kZipWriterMax32 = 0xFFFFFFFFull;
// 1980-01-01 00:00:00 as DOS date and time.
constexpr std::uint16_t kZipWriterDosDate = (0 << 9) | (1 << 5) | 1;
constexpr std::uint16_t kZipWriterDosTime = 0;
constexpr std::uint16_t kZipWriterVersion = 20;  // 2.0: Deflate
constexpr std::uint16_t kZipWriterUtf8Flag = 1 << 11;
constexpr std::uint16_t kZipWriterDeflate = 8;

// Zip fields are little-endian: 0x0201 goes out as the bytes 01 02.
void zip_put16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

void zip_put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Any byte at or above 0x80 makes the name non-ASCII, and zip_common_fields then sets the UTF-8
// flag for it.
bool zip_name_is_ascii(std::string_view name) {
  for (char c : name) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

ZipWriteFailure zip_failure(ZipWriteFailure::Stage stage, std::string text) {
  return ZipWriteFailure{stage, error::ErrorSource::make(std::move(text))};
}

// The fixed part of a local or central header from "version needed" on.
void zip_common_fields(std::string& out, std::string_view name, std::uint32_t crc, std::uint32_t compressed,
                       std::uint32_t size) {
  zip_put16(out, kZipWriterVersion);
  zip_put16(out, zip_name_is_ascii(name) ? 0 : kZipWriterUtf8Flag);
  zip_put16(out, kZipWriterDeflate);
  zip_put16(out, kZipWriterDosTime);
  zip_put16(out, kZipWriterDosDate);
  // The checksum starts 14 bytes into a local header (a 4-byte signature, then five 16-bit
  // fields), which is where add_file patches it.
  zip_put32(out, crc);
  zip_put32(out, compressed);
  zip_put32(out, size);
  // Fits in 16 bits because add_file refuses names longer than 0xFFFF.
  zip_put16(out, static_cast<std::uint16_t>(name.size()));
  zip_put16(out, 0);  // extra field length
}

}  // namespace

// The limit is checked before anything is written, so a refused call leaves the file and offset_
// as they were; for example, offset_ 0xFFFFFF00 plus 0x200 bytes is refused.
ZipWriteResult<void> ZipWriter::write(std::string_view bytes) {
  if (offset_ + bytes.size() > kZipWriterMax32) {
    return zip_failure(ZipWriteFailure::Stage::Format, "archive would exceed 4 GiB");
  }
  if (error::SourcePtr failure = platform::write_all(fd_, bytes)) {
    return ZipWriteFailure{ZipWriteFailure::Stage::Write, std::move(failure)};
  }
  offset_ += bytes.size();
  return {};
}

ZipWriteResult<void> ZipWriter::add_file(std::string_view name, platform::ByteSource& content) {
  if (finished_) return zip_failure(ZipWriteFailure::Stage::Format, "archive already finished");
  if (name.empty() || name.size() > 0xFFFF) {
    return zip_failure(ZipWriteFailure::Stage::Format, "invalid entry name length");
  }
  Entry entry;
  entry.name = std::string(name);
  // The cast loses nothing because write() never lets offset_ pass 0xFFFFFFFF.
  entry.offset = static_cast<std::uint32_t>(offset_);

  std::string header;
  // The checksum and sizes are zero here because they are known only once all the content has been
  // read.
  zip_put32(header, 0x04034b50);
  zip_common_fields(header, name, 0, 0, 0);
  header.append(name);
  if (auto written = write(header); !written) return written.error();
  // Compressed bytes start here, so the compressed size later is offset_ minus data_start.
  const std::uint64_t data_start = offset_;

  const platform::ZlibLibrary& z = platform::zlib_library();
  z_stream stream{};
  // Window bits of -15 give raw Deflate, without the zlib header and trailer, which is the form
  // zip stores.
  if (z.deflate_init2(&stream, level_, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    return zip_failure(ZipWriteFailure::Stage::Format, "failed to start Deflate compression");
  }
  // Ends the Deflate stream on every return path, including the early failures inside the loop.
  struct StreamEnd {
    const platform::ZlibLibrary& z;
    z_stream& s;
    ~StreamEnd() { z.deflate_end(&s); }
  } stream_end{z, stream};

  std::uint64_t size = 0;
  uLong crc = z.crc32(0, nullptr, 0);
  std::vector<char> in(64 * 1024);
  std::vector<unsigned char> out(64 * 1024);
  bool at_end = false;
  // A read of 0 bytes marks the end of the content; that last pass still calls deflate with
  // Z_FINISH to flush what it holds.
  while (!at_end) {
    auto got = content.read(std::span<char>(in.data(), in.size()));
    if (!got) return ZipWriteFailure{ZipWriteFailure::Stage::Read, got.error()};
    const std::size_t n = *got;
    at_end = n == 0;
    size += n;
    // Only the uncompressed size is checked here; write() separately guards the size of the whole
    // archive.
    if (size > kZipWriterMax32) return zip_failure(ZipWriteFailure::Stage::Format, "file is larger than 4 GiB");
    crc = z.crc32(crc, reinterpret_cast<const Bytef*>(in.data()), static_cast<uInt>(n));
    stream.next_in = reinterpret_cast<Bytef*>(in.data());
    stream.avail_in = static_cast<uInt>(n);
    const int flush = at_end ? Z_FINISH : Z_NO_FLUSH;
    for (;;) {
      stream.next_out = out.data();
      stream.avail_out = static_cast<uInt>(out.size());
      const int rc = z.deflate(&stream, flush);
      if (rc == Z_STREAM_ERROR) return zip_failure(ZipWriteFailure::Stage::Format, "Deflate compression failed");
      const std::size_t produced = out.size() - stream.avail_out;
      if (produced > 0) {
        if (auto written = write({reinterpret_cast<const char*>(out.data()), produced}); !written) {
          return written.error();
        }
      }
      // With Z_FINISH the loop runs until Z_STREAM_END. Otherwise it stops once the input is used
      // up and deflate left output room. A full output buffer means more output may be pending.
      if (flush == Z_FINISH ? rc == Z_STREAM_END : (stream.avail_in == 0 && stream.avail_out != 0)) break;
    }
  }

  entry.crc = static_cast<std::uint32_t>(crc);
  entry.size = static_cast<std::uint32_t>(size);
  // Every compressed byte passed through write(), so the growth of offset_ is the compressed size.
  entry.compressed = static_cast<std::uint32_t>(offset_ - data_start);
  std::string sizes;
  zip_put32(sizes, entry.crc);
  zip_put32(sizes, entry.compressed);
  zip_put32(sizes, entry.size);
  // crc-32, compressed and uncompressed sizes sit 14 bytes into the header.
  const off_t at = static_cast<off_t>(entry.offset) + 14;
  // pwrite writes at an absolute position without moving the descriptor, so later writes still
  // continue at the end. The position entry.offset + 14 relies on the archive starting at file
  // offset 0.
  if (::pwrite(fd_, sizes.data(), sizes.size(), at) != static_cast<ssize_t>(sizes.size())) {
    return ZipWriteFailure{ZipWriteFailure::Stage::Write, error::ErrorSource::from_errno(errno)};
  }
  // Only entries whose header was patched reach entries_, which finish lists in the directory.
  entries_.push_back(std::move(entry));
  return {};
}

ZipWriteResult<void> ZipWriter::finish() {
  // A second call after a successful finish writes nothing and reports success.
  if (finished_) return {};
  // The entry count fields of the end record are 16 bits.
  if (entries_.size() > 0xFFFF) return zip_failure(ZipWriteFailure::Stage::Format, "too many entries");
  const std::uint64_t directory_start = offset_;
  std::string directory;
  for (const Entry& entry : entries_) {
    zip_put32(directory, 0x02014b50);
    // High byte 0 names the MS-DOS host, low byte 20 names version 2.0.
    zip_put16(directory, kZipWriterVersion);  // made by: MS-DOS, 2.0
    zip_common_fields(directory, entry.name, entry.crc, entry.compressed, entry.size);
    zip_put16(directory, 0);  // comment length
    zip_put16(directory, 0);  // disk number
    zip_put16(directory, 0);  // internal attributes
    zip_put32(directory, 0);  // external attributes
    // Lets a reader find each entry's local header.
    zip_put32(directory, entry.offset);
    directory.append(entry.name);
  }
  if (auto written = write(directory); !written) return written.error();
  std::string end;
  zip_put32(end, 0x06054b50);
  // Number of this disk and the disk where the directory starts, both 0 in a single-file archive.
  zip_put16(end, 0);
  zip_put16(end, 0);
  // Entries on this disk, then the total; the two are equal in a single-file archive.
  zip_put16(end, static_cast<std::uint16_t>(entries_.size()));
  zip_put16(end, static_cast<std::uint16_t>(entries_.size()));
  zip_put32(end, static_cast<std::uint32_t>(directory.size()));
  zip_put32(end, static_cast<std::uint32_t>(directory_start));
  zip_put16(end, 0);  // comment length
  if (auto written = write(end); !written) return written.error();
  // Set only once the end record is written.
  finished_ = true;
  return {};
}

}  // namespace brv::archive
