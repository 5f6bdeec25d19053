#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/byte_stream.h"
#include "error/io_result.h"
#include "error/result.h"

// A tar stream with GNU headers (names over 100 bytes through the GNU
// long-name extension), written entry by entry into a sink: the one tar
// writer, for deploy archives as for the checked copy of a downloaded
// archive. Every entry has owner and group 0 and no owner names; links are
// never followed here: the caller decides what each entry holds.
namespace brv::archive {

// The metadata of an entry.
struct TarEntryFacts {
  std::uint32_t mode = 0;  // permission bits, e.g. 0644
  std::int64_t mtime = 0;  // whole seconds since 1970-01-01 UTC
};

class TarWriter {
public:
  // A writer into `out`, which must outlive it. Fails with the I/O error
  // "Failed to start tar archive" when the library cannot be set up.
  static Result<std::unique_ptr<TarWriter>> open(platform::ByteSink& out);
  ~TarWriter();
  TarWriter(const TarWriter&) = delete;
  TarWriter& operator=(const TarWriter&) = delete;

  // After a failed call the stream is not usable.

  // A directory entry without data.
  IoStatus add_directory(std::string_view name, const TarEntryFacts& facts);
  // A file entry of `size` bytes read from `fd`: exactly that many bytes
  // are read and stored; a file that ends sooner is a failure.
  IoStatus add_file(std::string_view name, const TarEntryFacts& facts, std::uint64_t size,
                                          int fd);
  // A file entry of `size` bytes whose data follows through write_data(), in
  // pieces that add up to exactly `size`, ended by end_file().
  IoStatus begin_file(std::string_view name, const TarEntryFacts& facts, std::uint64_t size);
  IoStatus write_data(std::string_view data);
  IoStatus end_file();
  // A symbolic-link entry: mode 0777, size 0, no other metadata.
  IoStatus add_symlink(std::string_view name, std::string_view target);
  // Writes the two closing zero blocks. Nothing may be added afterwards.
  IoStatus finish();

  struct State;

private:
  explicit TarWriter(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace brv::archive
