#pragma once

// The unique-key hashes of an import past what memory holds: each one is
// written with its record's position to a nameless temporary file, in one
// of many buckets by bits of the hash, so that repeats are found later one
// bucket at a time with a small table. Each bucket fills a small buffer in
// memory and goes to the end of the file a whole chunk at a time, so the
// file is only ever appended to.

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
  // An empty set in a new file in `temp_dir`; the I/O error "Failed to
  // create a temporary unique-key file" when none can be made.
  static Result<SpilledKeyHashes> create(const std::filesystem::path& temp_dir);

  // Adds the hash of the key at `position`. Positions must grow from call
  // to call; the I/O error "Failed to write a temporary unique-key file".
  Status add(const KeyHash& hash, std::uint64_t position);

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

  explicit SpilledKeyHashes(platform::UniqueFd fd);
  Status read_bucket(std::size_t bucket, std::vector<Record>& into) const;

  platform::UniqueFd fd_;
  std::uint32_t chunk_count_ = 0;    // the chunks written, one after the other
  std::vector<Bucket> buckets_;
  std::unique_ptr<Record[]> buffers_;  // one chunk's room per bucket
};

}  // namespace brv::commands::ravo::rows_import
