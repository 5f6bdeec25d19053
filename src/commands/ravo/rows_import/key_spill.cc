#include "commands/ravo/rows_import/key_spill.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <utility>

#include "platform/anonymous_file.h"

namespace brv::commands::ravo::rows_import {

namespace {

// 1024 buckets of 256 records a chunk: 6 MiB of buffers, and buckets small
// enough for a table that stays in the processor's cache up to millions of
// keys (a 4 GiB file of the shortest keys gives a few MiB a bucket).
constexpr std::size_t kSpillBuckets = 1024;
constexpr std::size_t kSpillChunkRecords = 256;

// The bucket of `hash`: bits that neither the seen-key table's first slot
// nor its fingerprints use, so that the keys of one bucket still spread
// over that table.
std::size_t spill_bucket(const KeyHash& hash) { return static_cast<std::size_t>(hash.low) % kSpillBuckets; }

CliError spill_write_error(error::SourcePtr source) {
  return CliError::io("Failed to write a temporary unique-key file", std::move(source));
}

CliError spill_read_error(error::SourcePtr source) {
  return CliError::io("Failed to read a temporary unique-key file", std::move(source));
}

}  // namespace

Result<SpilledKeyHashes> SpilledKeyHashes::create(const std::filesystem::path& temp_dir) {
  platform::AnonymousFile file = platform::create_anonymous_file(temp_dir);
  if (!file.ok()) return CliError::io("Failed to create a temporary unique-key file", file.error.source());
  return SpilledKeyHashes(std::move(file.fd));
}

SpilledKeyHashes::SpilledKeyHashes(platform::UniqueFd fd)
    : fd_(std::move(fd)),
      buckets_(kSpillBuckets),
      buffers_(std::make_unique_for_overwrite<Record[]>(kSpillBuckets * kSpillChunkRecords)) {}

Status SpilledKeyHashes::add(const KeyHash& hash, std::uint64_t position) {
  const std::size_t index = spill_bucket(hash);
  Bucket& bucket = buckets_[index];
  Record* buffer = buffers_.get() + index * kSpillChunkRecords;
  buffer[bucket.buffered++] = Record{hash, position};
  if (bucket.buffered < kSpillChunkRecords) return {};

  constexpr std::size_t kChunkBytes = kSpillChunkRecords * sizeof(Record);
  const std::string_view bytes(reinterpret_cast<const char*>(buffer), kChunkBytes);
  if (IoStatus written = platform::write_all(fd_.get(), bytes); !written) return spill_write_error(written.error());
  bucket.chunks.push_back(chunk_count_++);
  bucket.buffered = 0;
  return {};
}

Status SpilledKeyHashes::read_bucket(std::size_t index, std::vector<Record>& into) const {
  const Bucket& bucket = buckets_[index];
  into.resize(bucket.chunks.size() * kSpillChunkRecords + bucket.buffered);
  constexpr std::size_t kChunkBytes = kSpillChunkRecords * sizeof(Record);
  char* to = reinterpret_cast<char*>(into.data());
  for (const std::uint32_t chunk : bucket.chunks) {
    const off_t offset = static_cast<off_t>(chunk) * static_cast<off_t>(kChunkBytes);
    for (std::size_t done = 0; done < kChunkBytes;) {
      const ssize_t got = ::pread(fd_.get(), to + done, kChunkBytes - done, offset + static_cast<off_t>(done));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return spill_read_error(error::ErrorSource::from_errno(errno));
      if (got == 0) return spill_read_error(error::ErrorSource::from_errno(EIO));
      done += static_cast<std::size_t>(got);
    }
    to += kChunkBytes;
  }
  std::copy_n(buffers_.get() + index * kSpillChunkRecords, bucket.buffered, into.end() - bucket.buffered);
  return {};
}

Result<std::optional<SpilledKey>> SpilledKeyHashes::first_repeat(std::uint64_t from, std::uint64_t before) {
  std::optional<SpilledKey> first;
  std::vector<Record> records;
  SeenKeyHashes seen;
  for (std::size_t index = 0; index < kSpillBuckets; ++index) {
    BRV_TRY_STATUS(read_bucket(index, records));
    seen.clear();
    seen.expect(records.size());
    // A bucket's records are in the order added: its first repeat in range
    // is the earliest it holds.
    for (const Record& record : records) {
      if (record.position >= before || (first && record.position >= first->position)) break;
      if (!seen.insert(record.hash) && record.position >= from) {
        first = record;
        break;
      }
    }
  }
  return first;
}

}  // namespace brv::commands::ravo::rows_import
