/*
 * Reads zip archives from a file descriptor with positioned reads. open() finds the
 * end-of-central-directory record, rejects split and zip64 archives, loads the central directory
 * into memory and parses one ZipEntryInfo per record. extract() then checks an entry's local
 * header and streams its stored or deflated data in 64 KiB chunks to a sink, enforcing a byte
 * limit, the recorded size and the CRC-32. Failures are classed as Damaged, Limit or Write,
 * separating a bad archive from an oversized entry or a failing sink. Between calls only the
 * descriptor, the file size and the parsed entries are kept.
 */
#include "archive/zip_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>

#include "platform/zlib_library.h"

namespace brv::archive {
namespace {

constexpr std::uint32_t kZipReaderEndSignature = 0x06054b50;
constexpr std::uint32_t kZipReaderCentralSignature = 0x02014b50;
constexpr std::uint32_t kZipReaderLocalSignature = 0x04034b50;
constexpr std::size_t kZipReaderEndSize = 22;
constexpr std::size_t kZipReaderCentralSize = 46;
constexpr std::size_t kZipReaderLocalSize = 30;
// The largest central directory read into memory.
constexpr std::uint64_t kZipReaderMaxDirectory = 64ull * 1024 * 1024;

// Little-endian, as every zip field is; the caller must keep at + 1 inside `b`. Example: bytes
// 0x34 0x12 give 0x1234.
std::uint16_t zip_get16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                    (static_cast<unsigned char>(b[at + 1]) << 8));
}

// The low 16 bits come from the first two bytes, the high 16 bits from the next two.
std::uint32_t zip_get32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(zip_get16(b, at)) | (static_cast<std::uint32_t>(zip_get16(b, at + 2)) << 16);
}

error::SourcePtr zip_problem(std::string text) { return error::ErrorSource::make(std::move(text)); }

// Reads exactly `size` bytes at `offset`.
Expected<std::string, error::SourcePtr> zip_read_at(int fd, std::uint64_t offset, std::size_t size) {
  std::string out(size, '\0');
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, out.data() + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return error::ErrorSource::from_errno(errno);
    }
    if (n == 0) return zip_problem("unexpected end of archive");
    done += static_cast<std::size_t>(n);
  }
  return out;
}

}  // namespace

// Only entries made on a Unix host (high byte of made_by equal to 3) carry a Unix mode in the
// upper 16 bits of the external attributes. A file type there other than none, regular file or
// directory, such as a symlink, device, FIFO or socket, makes the entry special; entries from
// other hosts are never special.
bool zip_entry_is_special(const ZipEntryInfo& entry) {
  constexpr std::uint16_t kUnixHost = 3;
  if ((entry.made_by >> 8) != kUnixHost) return false;
  const std::uint32_t type = (entry.external_attributes >> 16) & S_IFMT;
  return type != 0 && type != S_IFREG && type != S_IFDIR;
}

Expected<ZipReader, error::SourcePtr> ZipReader::open(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return error::ErrorSource::from_errno(errno);
  const std::uint64_t file_size = static_cast<std::uint64_t>(st.st_size);
  // A file shorter than the fixed 22-byte end record cannot hold one.
  if (file_size < kZipReaderEndSize) return zip_problem("not a zip archive (too short)");

  // The end record sits in the last 22 bytes plus at most a 64 KiB comment.
  const std::uint64_t tail_size = std::min<std::uint64_t>(file_size, kZipReaderEndSize + 0xFFFF);
  auto tail = zip_read_at(fd, file_size - tail_size, static_cast<std::size_t>(tail_size));
  if (!tail) return tail.error();
  const std::string_view t = *tail;
  std::optional<std::size_t> end_at;
  // Scans backward from the last position where a whole 22-byte record fits, so the match nearest
  // the end wins. A match must also have its comment length (offset 20) reach exactly the end of
  // the file, which rejects signature bytes found inside a comment. Example: a 100-byte tail with
  // a 10-byte comment matches at i = 68, since 68 + 22 + 10 = 100.
  for (std::size_t i = t.size() - kZipReaderEndSize + 1; i-- > 0;) {
    if (zip_get32(t, i) == kZipReaderEndSignature && i + kZipReaderEndSize + zip_get16(t, i + 20) == t.size()) {
      end_at = i;
      break;
    }
  }
  if (!end_at) return zip_problem("not a zip archive (no end of central directory record)");
  const std::size_t e = *end_at;
  const std::uint16_t disk = zip_get16(t, e + 4);
  const std::uint16_t directory_disk = zip_get16(t, e + 6);
  const std::uint16_t count = zip_get16(t, e + 10);
  const std::uint32_t directory_size = zip_get32(t, e + 12);
  const std::uint32_t directory_offset = zip_get32(t, e + 16);
  // The entry count on this disk (offset 8) must equal the total count (offset 10), and both disk
  // numbers must be 0.
  if (disk != 0 || directory_disk != 0 || zip_get16(t, e + 8) != count) {
    return zip_problem("split zip archives are not supported");
  }
  // Fields at their maximum value mean the real values live in zip64 records, which are not read.
  if (count == 0xFFFF || directory_size == 0xFFFFFFFF || directory_offset == 0xFFFFFFFF) {
    return zip_problem("zip64 archives are not supported");
  }
  // The absolute offset of the end record; the directory must end at or before it, and the 64 MiB
  // cap bounds the memory read. The sum is taken in 64 bits, so it cannot wrap.
  const std::uint64_t end_offset = file_size - tail_size + e;
  if (static_cast<std::uint64_t>(directory_offset) + directory_size > end_offset ||
      directory_size > kZipReaderMaxDirectory) {
    return zip_problem("invalid central directory");
  }
  auto directory = zip_read_at(fd, directory_offset, directory_size);
  if (!directory) return directory.error();
  const std::string_view d = *directory;

  ZipReader reader(fd, file_size);
  std::size_t at = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    // Each record's fixed 46 bytes must fit and start with the signature before any field is read;
    // records past `count` are ignored.
    if (at + kZipReaderCentralSize > d.size() || zip_get32(d, at) != kZipReaderCentralSignature) {
      return zip_problem("invalid central directory entry");
    }
    ZipEntryInfo entry;
    entry.made_by = zip_get16(d, at + 4);
    entry.flags = zip_get16(d, at + 8);
    entry.method = zip_get16(d, at + 10);
    entry.crc = zip_get32(d, at + 16);
    entry.compressed = zip_get32(d, at + 20);
    entry.size = zip_get32(d, at + 24);
    const std::size_t name_length = zip_get16(d, at + 28);
    const std::size_t extra_length = zip_get16(d, at + 30);
    const std::size_t comment_length = zip_get16(d, at + 32);
    entry.external_attributes = zip_get32(d, at + 38);
    entry.local_offset = zip_get32(d, at + 42);
    // The next record starts after the variable-length name, extra and comment fields; it is
    // checked against the directory size before the name is taken.
    const std::size_t next = at + kZipReaderCentralSize + name_length + extra_length + comment_length;
    if (next > d.size()) return zip_problem("invalid central directory entry");
    if (entry.compressed == 0xFFFFFFFF || entry.size == 0xFFFFFFFF || entry.local_offset == 0xFFFFFFFF) {
      return zip_problem("zip64 archives are not supported");
    }
    // Name bytes are kept unchanged; the extra and comment fields are skipped.
    entry.name = std::string(d.substr(at + kZipReaderCentralSize, name_length));
    reader.entries_.push_back(std::move(entry));
    at = next;
  }
  return reader;
}

Expected<void, ZipReadFailure> ZipReader::extract(const ZipEntryInfo& entry, platform::ByteSink& out,
                                                  std::uint64_t max_bytes) const {
  auto damaged = [](std::string text) { return ZipReadFailure{ZipReadFailure::Kind::Damaged, zip_problem(std::move(text))}; };
  // Bit 0 of the flags marks an encrypted entry.
  if (entry.flags & 1) return damaged("encrypted entries are not supported");
  // Only method 0 (stored) and method 8 (deflate) are read.
  if (entry.method != 0 && entry.method != 8) {
    return damaged("unsupported compression method " + std::to_string(entry.method));
  }
  // local_offset is 32 bits, so adding 30 cannot overflow the 64-bit sum.
  if (entry.local_offset + kZipReaderLocalSize > file_size_) return damaged("invalid local header offset");
  auto local = zip_read_at(fd_, entry.local_offset, kZipReaderLocalSize);
  if (!local) return ZipReadFailure{ZipReadFailure::Kind::Damaged, local.error()};
  if (zip_get32(*local, 0) != kZipReaderLocalSignature) return damaged("invalid local header");
  // The name and extra lengths come from the local header (offsets 26 and 28), which may differ
  // from the central directory's.
  const std::uint64_t data_start =
      entry.local_offset + kZipReaderLocalSize + zip_get16(*local, 26) + zip_get16(*local, 28);
  if (data_start + entry.compressed > file_size_) return damaged("entry data runs past the end of the archive");

  const platform::ZlibLibrary& z = platform::zlib_library();
  z_stream stream{};
  const bool deflated = entry.method == 8;
  // Window bits -15 select raw deflate data without a zlib header, as zip stores it.
  if (deflated && z.inflate_init2(&stream, -15) != Z_OK) return damaged("failed to start decompression");
  // Ends the decompressor on every return path, and only if it was started.
  struct InflateEnd {
    const platform::ZlibLibrary& z;
    z_stream& s;
    bool active;
    ~InflateEnd() {
      if (active) z.inflate_end(&s);
    }
  } inflate_end{z, stream, deflated};

  uLong crc = z.crc32(0, nullptr, 0);
  std::uint64_t produced_total = 0;
  // The count is raised before the checks, so a piece that crosses a bound is refused whole and
  // none of it is written. The limit is checked first: with max_bytes 100, size 150 and 120 bytes
  // produced, the result is Limit rather than Damaged.
  auto emit = [&](const char* bytes, std::size_t n) -> Expected<void, ZipReadFailure> {
    produced_total += n;
    if (produced_total > max_bytes || produced_total > entry.size) {
      if (produced_total > max_bytes) {
        return ZipReadFailure{ZipReadFailure::Kind::Limit, zip_problem("entry is larger than the limit")};
      }
      return damaged("entry is larger than its recorded size");
    }
    crc = z.crc32(crc, reinterpret_cast<const Bytef*>(bytes), static_cast<uInt>(n));
    if (auto written = out.write({bytes, n}); !written) {
      return ZipReadFailure{ZipReadFailure::Kind::Write, written.error()};
    }
    return {};
  };

  std::vector<char> in(64 * 1024);
  std::vector<char> buffer(64 * 1024);
  std::uint64_t remaining = entry.compressed;
  std::uint64_t position = data_start;
  // Stored entries have no compressed stream, so there is nothing to end.
  bool stream_ended = !deflated;
  while (remaining > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, in.size()));
    auto chunk = zip_read_at(fd_, position, want);
    if (!chunk) return ZipReadFailure{ZipReadFailure::Kind::Damaged, chunk.error()};
    position += want;
    remaining -= want;
    if (!deflated) {
      if (auto ok = emit(chunk->data(), want); !ok) return ok.error();
      continue;
    }
    // Compressed bytes left over after the stream's end mark count as damage.
    if (stream_ended) return damaged("data after the end of the compressed stream");
    stream.next_in = reinterpret_cast<Bytef*>(chunk->data());
    stream.avail_in = static_cast<uInt>(want);
    while (stream.avail_in > 0 && !stream_ended) {
      stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
      stream.avail_out = static_cast<uInt>(buffer.size());
      const int rc = z.inflate(&stream, Z_NO_FLUSH);
      // Z_BUF_ERROR is not fatal: it only means no progress was possible with the buffers given.
      if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
        return damaged(stream.msg ? stream.msg : "invalid compressed data");
      }
      const std::size_t n = buffer.size() - stream.avail_out;
      if (n > 0) {
        if (auto ok = emit(buffer.data(), n); !ok) return ok.error();
      }
      if (rc == Z_STREAM_END) stream_ended = true;
      // No output and no progress: the loop leaves to fetch more input.
      if (rc == Z_BUF_ERROR && n == 0) break;
    }
  }
  // Once all compressed bytes are read the decompressor may still hold output; each pass must
  // produce bytes or reach the stream end, else the data was cut short.
  if (deflated) {
    // Drain what the decompressor still holds.
    while (!stream_ended) {
      stream.next_in = nullptr;
      stream.avail_in = 0;
      stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
      stream.avail_out = static_cast<uInt>(buffer.size());
      const int rc = z.inflate(&stream, Z_NO_FLUSH);
      const std::size_t n = buffer.size() - stream.avail_out;
      if (n > 0) {
        if (auto ok = emit(buffer.data(), n); !ok) return ok.error();
      }
      if (rc == Z_STREAM_END) {
        stream_ended = true;
      } else if (n == 0) {
        return damaged("truncated compressed data");
      }
    }
  }
  // Longer output was already refused in emit, so only a short entry is caught here.
  if (produced_total != entry.size) return damaged("entry is shorter than its recorded size");
  // zlib's crc32 returns uLong, so the value is cut to 32 bits before comparing with the recorded
  // CRC.
  if (static_cast<std::uint32_t>(crc) != entry.crc) return damaged("CRC-32 mismatch");
  return {};
}

}  // namespace brv::archive
