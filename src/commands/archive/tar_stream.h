#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "commands/archive/byte_source.h"
#include "error/error_source.h"

// Reading and writing plain tar streams. This is the only place where the
// archive library is called for archives that come from outside: the reader
// rejects malformed headers, the writer produces GNU-format archives (long
// names through the GNU extension) that the reader reads back to the same
// paths and contents.
namespace brv::commands::archive {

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
  static std::unique_ptr<TarReader> open(ByteSource& source);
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
  error::SourcePtr read_data(const std::function<error::SourcePtr(std::string_view)>& sink);
  error::SourcePtr failure() const;

  struct State;

private:
  explicit TarReader(std::unique_ptr<State> state);
  Step next_from_library(TarEntry& entry);
  std::unique_ptr<State> state_;
};

// A plain tar archive written into an open file descriptor (not owned).
class TarFileWriter {
public:
  // Nullptr with `failure` set when the library cannot be set up.
  static std::unique_ptr<TarFileWriter> open(int fd, error::SourcePtr& failure);
  ~TarFileWriter();
  TarFileWriter(const TarFileWriter&) = delete;
  TarFileWriter& operator=(const TarFileWriter&) = delete;

  // Starts a File or Directory entry with the path, size, mode and time of
  // `entry`; a file's data follows through write() and must add up to its size.
  [[nodiscard]] error::SourcePtr begin(const TarEntry& entry);
  [[nodiscard]] error::SourcePtr write(std::string_view data);
  [[nodiscard]] error::SourcePtr end_entry();
  // Writes the end-of-archive blocks.
  [[nodiscard]] error::SourcePtr finish();

  struct State;

private:
  explicit TarFileWriter(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace brv::commands::archive
