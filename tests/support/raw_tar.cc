/*
 * Builds tar archives and gzip members byte for byte for tests. Each RawTar adder fills a
 * RawTarEntry and hands it to entry(). entry() writes a header made by tar_header and the data
 * padded to 512-byte blocks into out_, putting a GNU 'L' record first when the name is long.
 * bytes() returns out_ with or without the end blocks. GzipBuilder keeps one raw deflate stream in
 * its State, with a running CRC-32 and length, behind a fixed gzip header. finish() ends the
 * stream and appends the CRC and length trailer, so it comes last.
 */
#include "support/raw_tar.h"

#include <zlib.h>

#include <cstring>
#include <stdexcept>

namespace brv::testing {
namespace {

void put_text(std::string& block, std::size_t offset, std::size_t length, std::string_view text) {
  // Copies at most `length` bytes and writes no terminator. A shorter text leaves the block's zero
  // bytes after it; a text exactly `length` long fills the field with no NUL.
  std::memcpy(&block[offset], text.data(), std::min(length, text.size()));
}

// Writes length - 1 zero-padded octal digits and leaves the last byte as it was, zero in a fresh
// block: mode 0644 in an 8-byte field becomes "0000644" and a NUL. In a 12-byte field, 11 digits
// hold 33 bits, so a size of 2^33 leaves v at 1 and takes base-256. That form is a 0x80 marker
// byte, then the value big-endian in the other bytes.
void put_octal(std::string& block, std::size_t offset, std::size_t length, std::uint64_t value) {
  // length - 1 digits and a NUL; values that do not fit use base-256.
  std::string digits(length - 1, '0');
  std::uint64_t v = value;
  // Fills digits from the right, three bits each, least significant first.
  for (std::size_t i = length - 1; i-- > 0;) {
    digits[i] = static_cast<char>('0' + (v & 7));
    v >>= 3;
  }
  if (v != 0) {
    block[offset] = static_cast<char>(0x80);
    for (std::size_t i = length - 1; i > 0; --i) {
      block[offset + i] = static_cast<char>(value & 0xff);
      value >>= 8;
    }
    return;
  }
  put_text(block, offset, length, digits);
}

std::string pad(std::string data) {
  // Rounds up to a whole number of 512-byte blocks with zeros: 513 bytes become 1024, and empty
  // data stays empty.
  if (data.size() % 512 != 0) data.append(512 - data.size() % 512, '\0');
  return data;
}

}  // namespace

// Fields sit at the ustar offsets, with uid and gid zero and the device fields left zero. The
// checksum is the unsigned sum of all 512 bytes, with its own field counted as eight spaces. It is
// written as six octal digits, a NUL, and the space left at byte 155: a sum of 4660 gives
// "011064".
std::string tar_header(const RawTarEntry& entry, std::uint64_t size) {
  std::string block(512, '\0');
  put_text(block, 0, 100, entry.name);
  put_octal(block, 100, 8, entry.mode);
  put_octal(block, 108, 8, 0);
  put_octal(block, 116, 8, 0);
  put_octal(block, 124, 12, size);
  put_octal(block, 136, 12, static_cast<std::uint64_t>(entry.mtime));
  block[156] = entry.type;
  put_text(block, 157, 100, entry.link);
  if (entry.gnu_magic) {
    put_text(block, 257, 8, std::string_view("ustar  \0", 8));
  } else {
    put_text(block, 257, 6, std::string_view("ustar\0", 6));
    put_text(block, 263, 2, "00");
  }
  put_text(block, 345, 155, entry.prefix);
  // The checksum field must read as spaces while summing; otherwise a reader's recomputation would
  // not match.
  std::memset(&block[148], ' ', 8);
  unsigned sum = 0;
  // At most 512 * 255 = 130560, which fits in six octal digits (up to 262143).
  for (unsigned char c : block) sum += c;
  std::string check(7, '0');
  for (std::size_t i = 6; i-- > 0;) {
    check[i] = static_cast<char>('0' + (sum & 7));
    sum >>= 3;
  }
  check[6] = '\0';
  put_text(block, 148, 7, check);
  return block;
}

// Appends exactly one 512-byte block to out_.
void RawTar::header(const RawTarEntry& entry, std::uint64_t size) { out_ += tar_header(entry, size); }

RawTar& RawTar::file(std::string name, std::string data, std::uint32_t mode) {
  RawTarEntry e;
  e.name = std::move(name);
  e.data = std::move(data);
  e.mode = mode;
  return entry(std::move(e));
}

RawTar& RawTar::dir(std::string name, std::uint32_t mode) {
  RawTarEntry e;
  e.name = std::move(name);
  e.type = '5';
  e.mode = mode;
  return entry(std::move(e));
}

// Symlinks get mode 0777; hardlinks, FIFOs and character devices keep the entry's default mode and
// carry no data.
RawTar& RawTar::symlink(std::string name, std::string target) {
  RawTarEntry e;
  e.name = std::move(name);
  e.type = '2';
  e.link = std::move(target);
  e.mode = 0777;
  return entry(std::move(e));
}

RawTar& RawTar::hardlink(std::string name, std::string target) {
  RawTarEntry e;
  e.name = std::move(name);
  e.type = '1';
  e.link = std::move(target);
  return entry(std::move(e));
}

RawTar& RawTar::fifo(std::string name) {
  RawTarEntry e;
  e.name = std::move(name);
  e.type = '6';
  return entry(std::move(e));
}

RawTar& RawTar::char_device(std::string name) {
  RawTarEntry e;
  e.name = std::move(name);
  e.type = '3';
  return entry(std::move(e));
}

// A name over 100 bytes first gets an 'L' record named "././@LongLink", whose data is the whole
// name plus a NUL. The entry's own header then holds the first 100 bytes under GNU magic. A
// 150-byte name gives an L header of size 151, one data block, then the entry header. A name of
// exactly 100 bytes fills the field with no NUL and gets no L record.
RawTar& RawTar::entry(RawTarEntry entry) {
  if (entry.name.size() > 100) {
    RawTarEntry longname;
    longname.name = "././@LongLink";
    longname.type = 'L';
    longname.gnu_magic = true;
    const std::string text = entry.name + '\0';
    header(longname, text.size());
    out_ += pad(text);
    entry.name.resize(100);
    entry.gnu_magic = true;
  }
  // Only the data is written, so an explicit size different from its length leaves header and
  // contents out of step on purpose.
  const std::uint64_t size = entry.size.value_or(entry.data.size());
  header(entry, size);
  out_ += pad(entry.data);
  return *this;
}

// Each record is "<length> key=value\n", where length counts its own digits too.
RawTar& RawTar::pax(const std::vector<std::pair<std::string, std::string>>& records) {
  std::string text;
  for (const auto& [key, value] : records) {
    const std::string body = " " + key + "=" + value + "\n";
    std::size_t length = body.size() + 1;
    while (std::to_string(length).size() + body.size() != length) ++length;
    text += std::to_string(length) + body;
  }
  RawTarEntry e;
  e.name = "PaxHeaders/x";
  e.type = 'x';
  header(e, text.size());
  out_ += pad(text);
  return *this;
}

// Appended without padding, so later entries can fall off 512-byte alignment.
RawTar& RawTar::raw(std::string bytes) {
  out_ += bytes;
  return *this;
}

// Copies out_, so the archive can be read more than once and still extended. The end is two
// 512-byte zero blocks.
std::string RawTar::bytes(bool end_blocks) const {
  std::string out = out_;
  if (end_blocks) out.append(1024, '\0');
  return out;
}

namespace {

// A fixed ten-byte gzip member header with no optional fields; the raw deflate stream follows it
// directly.
std::string gzip_header() { return std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10); }

// Little-endian, as the gzip trailer stores it: 0x12345678 becomes 78 56 34 12.
std::string le32(std::uint32_t v) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((v >> (8 * i)) & 0xff);
  return out;
}

}  // namespace

// The builder's state; its compressor is its own type (a type of an anonymous
// namespace would give the state internal linkage in a batch).
struct GzipBuilder::State {
  class RawDeflate {
  public:
    RawDeflate() {
      // Window bits of -15 give raw deflate with no zlib wrapper, because this code writes the
      // gzip header and trailer itself.
      if (deflateInit2(&z_, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflate");
    }
    ~RawDeflate() { deflateEnd(&z_); }
    // Feeds all of `data` with the given flush mode. It loops while the 64 KiB buffer came back
    // full or input is left, since deflate may still hold pending output.
    std::string run(std::string_view data, int flush) {
      std::string out;
      z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
      z_.avail_in = static_cast<uInt>(data.size());
      char buffer[65536];
      do {
        z_.next_out = reinterpret_cast<Bytef*>(buffer);
        z_.avail_out = sizeof buffer;
        deflate(&z_, flush);
        out.append(buffer, sizeof buffer - z_.avail_out);
      } while (z_.avail_out == 0 || z_.avail_in != 0);
      return out;
    }

  private:
    z_stream z_{};
  };

  RawDeflate deflater;
  std::string out = gzip_header();
  // crc32 with a null buffer returns the starting CRC value.
  uLong crc = crc32(0L, Z_NULL, 0);
  std::uint64_t length = 0;
  std::string zero_block_bytes;  // one compressed block of zeros, after a full flush
};

GzipBuilder::GzipBuilder() : state_(new State) {}
GzipBuilder::~GzipBuilder() { delete state_; }

void GzipBuilder::append(std::string_view data) {
  // Z_NO_FLUSH lets deflate hold output back, so `out` may lag the input until a flush or
  // finish(); the CRC and length follow the input.
  state_->out += state_->deflater.run(data, Z_NO_FLUSH);
  state_->crc = crc32(state_->crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
  state_->length += data.size();
}

void GzipBuilder::append_zeros(std::uint64_t count) {
  constexpr std::uint64_t kBlock = 1 << 20;
  static const std::string block(kBlock, '\0');
  const uLong block_crc = crc32(0L, reinterpret_cast<const Bytef*>(block.data()), kBlock);
  State& s = *state_;
  // After a full flush the compressor starts from scratch, so equal blocks
  // of input compress to equal bytes: compress one (after a flush) and repeat it.
  if (count >= kBlock) s.out += s.deflater.run({}, Z_FULL_FLUSH);
  while (count >= kBlock) {
    if (s.zero_block_bytes.empty()) {
      // Compressed once, with its own full flush, so its bytes end on a byte boundary with the
      // dictionary reset and can be repeated as they are.
      s.zero_block_bytes = s.deflater.run(block, Z_FULL_FLUSH);
    }
    s.out += s.zero_block_bytes;
    // crc32_combine extends the CRC by one block of zeros without scanning it again.
    s.crc = crc32_combine(s.crc, block_crc, kBlock);
    s.length += kBlock;
    count -= kBlock;
  }
  if (count > 0) append(std::string_view(block.data(), count));
}

std::string GzipBuilder::finish() {
  State& s = *state_;
  // Z_FINISH writes the final deflate block. The trailer's length is taken modulo 2^32 by the
  // cast.
  s.out += s.deflater.run({}, Z_FINISH);
  s.out += le32(static_cast<std::uint32_t>(s.crc));
  s.out += le32(static_cast<std::uint32_t>(s.length));
  return std::move(s.out);
}

std::string gzip(std::string_view data) {
  GzipBuilder builder;
  builder.append(data);
  return builder.finish();
}

std::string gzip_with_zeros(std::string_view data, std::uint64_t zeros) {
  GzipBuilder builder;
  builder.append(data);
  builder.append_zeros(zeros);
  return builder.finish();
}

}  // namespace brv::testing
