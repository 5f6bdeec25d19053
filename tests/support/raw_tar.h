#pragma once

// Tar archives written byte by byte for tests, hostile ones included: any
// name, type byte, link target or header size, ustar or GNU magic, GNU long
// names, pax records, missing end blocks, trailing bytes. And the gzip forms
// around them: plain, cut short, with a wrong CRC, or followed by a long run
// of zeros that is never compressed one byte at a time (a "zero bomb").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brv::testing {

struct RawTarEntry {
  std::string name;
  char type = '0';
  std::string data;
  std::string link;       // the link-name field
  std::uint32_t mode = 0644;
  std::int64_t mtime = 1700000000;
  // The size field; defaults to the data's length. A size larger than the
  // data writes the header only (the caller supplies the rest with raw()).
  std::optional<std::uint64_t> size;
  bool gnu_magic = false;  // "ustar  \0" instead of "ustar\0" "00"
  std::string prefix;      // the ustar name-prefix field
};

class RawTar {
public:
  RawTar& file(std::string name, std::string data, std::uint32_t mode = 0644);
  RawTar& dir(std::string name, std::uint32_t mode = 0755);
  RawTar& symlink(std::string name, std::string target);
  RawTar& hardlink(std::string name, std::string target);
  RawTar& fifo(std::string name);
  RawTar& char_device(std::string name);
  // A name over 100 bytes goes through a GNU long-name record ('L').
  RawTar& entry(RawTarEntry entry);
  // A pax extended header ('x') with the given records, for the next entry.
  RawTar& pax(const std::vector<std::pair<std::string, std::string>>& records);
  // Bytes appended as they are.
  RawTar& raw(std::string bytes);

  // The archive, with the two zero end blocks unless `end_blocks` is false.
  std::string bytes(bool end_blocks = true) const;

private:
  void header(const RawTarEntry& entry, std::uint64_t size);
  std::string out_;
};

// A 512-byte tar header with a correct checksum.
std::string tar_header(const RawTarEntry& entry, std::uint64_t size);

// A gzip member built piece by piece, so that a big archive never has to
// exist uncompressed.
class GzipBuilder {
public:
  GzipBuilder();
  ~GzipBuilder();
  GzipBuilder(const GzipBuilder&) = delete;
  GzipBuilder& operator=(const GzipBuilder&) = delete;

  void append(std::string_view data);
  // Appends `count` zero bytes, compressing one block of zeros only once.
  void append_zeros(std::uint64_t count);
  // The whole member, with its CRC and length.
  std::string finish();

  struct State;

private:
  State* state_;
};

// A gzip member holding `data`.
std::string gzip(std::string_view data);
// A gzip member holding `data` and then `zeros` zero bytes. Built from one
// compressed block of zeros repeated, so a gigabyte costs milliseconds.
std::string gzip_with_zeros(std::string_view data, std::uint64_t zeros);

}  // namespace brv::testing
