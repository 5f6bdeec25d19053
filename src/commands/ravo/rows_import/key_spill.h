#pragma once

// The unique-key hashes of an import past what memory holds: each one is
// written with its record's position to a nameless temporary file, in one
// of many buckets by bits of the hash, so that repeats are found later one
// bucket at a time with a table small enough for the processor's cache.
// Each bucket fills a small buffer (all of them together stay in that cache
// too); a full buffer is a chunk, and chunks go to the end of the file many
// at a time, so the file is only ever appended to.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "commands/ravo/rows_import/key_hashes.h"
#include "error/result.h"
#include "platform/unique_fd.h"

namespace brv::commands::ravo::rows_import {

// A key's hash and the position of its record.
struct SpilledKey {
  KeyHash hash;
  std::uint64_t position = 0;
};

class SpilledKeyHashes {
public:
  // The most keys a bucket's table takes at once (about 21 bytes each) when
  // repeats are looked for: a larger bucket is looked through in parts.
  static constexpr std::size_t kTableKeys = std::size_t{1} << 19;

  // An empty set in a new file in `temp_dir`; the I/O error "Failed to
  // create a temporary unique-key file" when none can be made.
  static Result<SpilledKeyHashes> create(const std::filesystem::path& temp_dir,
                                         std::size_t table_keys = kTableKeys);

  // Adds the hash of the key at `position`. Positions must grow from call
  // to call; the I/O error "Failed to write a temporary unique-key file".
  Status add(const KeyHash& hash, std::uint64_t position);
  // Starts fetching the memory that adding `hash` writes, so that work done
  // meanwhile hides the wait.
  void prefetch(const KeyHash& hash) const;

  // The key at the first position `from` or later, and before `before`,
  // whose hash a smaller position added too: a key that is likely, not
  // certainly, a repeat. None when there is no such position. The I/O error
  // "Failed to read a temporary unique-key file".
  Result<std::optional<SpilledKey>> first_repeat(std::uint64_t from, std::uint64_t before);

private:
  using Record = SpilledKey;
  struct Bucket {
    std::vector<std::uint32_t> chunks;  // the bucket's full chunks in the file, by number
    std::uint32_t buffered = 0;         // the records in its buffer
  };

  SpilledKeyHashes(platform::UniqueFd fd, std::size_t table_keys);
  Status write_outbox();
  // Looks through one bucket's records in the order added, or through those
  // of them whose `part` of `parts` the hash falls in, for the first repeat
  // in range before `first` (which it moves there).
  Status search_bucket(std::size_t bucket, std::size_t part, std::size_t parts, std::uint64_t from,
                       std::uint64_t before, std::optional<SpilledKey>& first);

  platform::UniqueFd fd_;
  std::size_t table_keys_;
  std::vector<Bucket> buckets_;
  std::unique_ptr<Record[]> buffers_;  // one chunk's room per bucket
  std::unique_ptr<Record[]> outbox_;   // full chunks not yet written
  std::size_t outbox_records_ = 0;
  std::uint32_t chunk_count_ = 0;      // the chunks made, numbered in the file's order
  std::unique_ptr<Record[]> read_buffer_;
  SeenKeyHashes seen_;                 // one bucket's keys at a time
};

}  // namespace brv::commands::ravo::rows_import
