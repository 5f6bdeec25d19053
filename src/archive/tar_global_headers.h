#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

// The pax global headers of a tar stream. The archive library applies them
// and never shows them as entries; the checks of an archive from outside
// must see them, so this follows the stream's header blocks as the bytes
// pass by and records every global header (type 'g') it meets.
namespace brv::archive {

struct TarGlobalHeader {
  std::string path;  // the header's name field (with the ustar prefix, if any)
  std::uint64_t size = 0;
  std::uint32_t mode = 0;
  std::int64_t mtime = 0;
  // How many headers of entries (not extension headers) came before it.
  std::uint64_t entries_before = 0;
};

class TarGlobalHeaderScanner {
public:
  // Takes the next bytes of the tar stream, in order.
  void feed(std::string_view bytes);
  // The global headers met so far and not yet taken, in stream order.
  std::deque<TarGlobalHeader>& pending() { return pending_; }

private:
  void header_block();

  std::string block_;            // the header block being gathered
  std::uint64_t skip_ = 0;       // bytes of data (or extension blocks) still to pass over
  bool sparse_extension_ = false;  // the blocks to come are old GNU sparse extension headers
  std::uint64_t pending_size_ = 0;  // the data size of the sparse entry whose extension blocks come
  bool ended_ = false;           // an end-of-archive block was met
  std::uint64_t entries_ = 0;
  std::deque<TarGlobalHeader> pending_;
};

}  // namespace brv::archive
