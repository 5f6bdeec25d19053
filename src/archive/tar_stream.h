#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/byte_stream.h"
#include "error/error_source.h"
#include "error/io_result.h"

// Reading plain tar streams. This is the only place where the archive
// library reads archives that come from outside: the reader rejects
// malformed headers. Its entries, written back through TarWriter
// (tar_writer.h), read back to the same paths and contents.
namespace brv::archive {

enum class TarEntryType : std::uint8_t {
  File,
  Directory,
  HardLink,
  SymbolicLink,
  Other,  // devices, FIFOs, sockets, sparse files, pax global headers
};

struct TarEntry {
  std::string path;  // as stored, bytes unchanged
  TarEntryType type = TarEntryType::Other;
  std::uint64_t size = 0;  // from the header
  std::uint32_t mode = 0;  // permission bits
  std::int64_t mtime = 0;  // whole seconds since the epoch
  // The target of a link entry; nullopt when the entry names none.
  std::optional<std::string> link_target;
};

class TarReader {
public:
  // BadPath: the entry's path cannot be read.
  enum class Step { Entry, End, BadPath, Failed };

  // A reader of `source`, which must outlive it. Nothing is read yet.
  static std::unique_ptr<TarReader> open(platform::ByteSource& source);
  ~TarReader();
  TarReader(const TarReader&) = delete;
  TarReader& operator=(const TarReader&) = delete;

  // Moves to the next entry (skipping what is left of the current one's
  // data) and describes it in `entry`. On Failed, failure() says why. A pax
  // global header is an entry of type Other, under its own name, in its
  // place in the stream.
  Step next(TarEntry& entry);
  // Hands the current entry's data to `sink` piece by piece; stops at the
  // first failure of the stream or of the sink and returns it.
  IoStatus read_data(const std::function<IoStatus(std::string_view)>& sink);
  error::SourcePtr failure() const;

  struct State;

private:
  explicit TarReader(std::unique_ptr<State> state);
  Step next_from_library(TarEntry& entry);
  std::unique_ptr<State> state_;
};

}  // namespace brv::archive
