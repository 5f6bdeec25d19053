#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "commands/context.h"
#include "error/io_result.h"
#include "error/result.h"
#include "output/stdout_lock.h"
#include "platform/byte_spool.h"

namespace brv::commands::datasources {

// Bytes set aside while a query's pages arrive and read back once, in
// order, when the last page is in: held in memory up to a fixed amount,
// beyond it in a file without a name (platform/byte_spool.h), so that
// memory does not grow with the page count.
class PageSpool {
public:
  explicit PageSpool(const Context& ctx);

  // The failures are the I/O errors "Failed to create a temporary file" and
  // "Failed to write a temporary file".
  Status append(std::string_view bytes) { return bytes_.append(bytes); }

  // Hands everything appended, in order and in pieces of any size, to
  // `take`, which returns the status of its own write; the first failure
  // (a read of the file, or `take`'s) ends the reading and is returned.
  template <class Take>
  IoStatus read_back(Take&& take) const {
    std::string buffer;
    for (std::uint64_t offset = 0; offset < bytes_.size();) {
      IoStatus read = read_piece(offset, buffer);
      if (!read) return read;
      offset += buffer.size();
      if (IoStatus taken = take(std::string_view(buffer)); !taken) return taken;
    }
    return {};
  }

  // Writes everything appended to `out`, in order: the file's part handed
  // by the kernel straight to the stream's descriptor where it can (no copy
  // through memory), else read back as above.
  IoStatus write_to(output::StdoutLock& out) const;

  bool empty() const { return bytes_.size() == 0; }

private:
  // The next piece from `offset` into `buffer`.
  IoStatus read_piece(std::uint64_t offset, std::string& buffer) const;

  platform::ByteSpool bytes_;
};

}  // namespace brv::commands::datasources
