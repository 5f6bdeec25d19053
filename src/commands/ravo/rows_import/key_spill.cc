#include "commands/ravo/rows_import/key_spill.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/anonymous_file.h"
#include "platform/unique_fd.h"

namespace brv::commands::ravo::rows_import {

namespace {

// 256 buckets of 128 records a chunk: 768 KiB of buffers, which the
// processor's cache holds, and buckets of a few tens of thousands of keys
// in a file of millions.
constexpr std::size_t kSpillBuckets = 256;
constexpr std::size_t kSpillChunkRecords = 128;
constexpr std::size_t kSpillChunkBytes = kSpillChunkRecords * sizeof(SpilledKey);
// Chunks written at a time, and read at most at a time.
constexpr std::size_t kSpillOutboxChunks = 64;

// The bucket of `hash`, and the bits above it that split a large bucket in
// parts: bits that neither the seen-key table's first slot nor its
// fingerprints use, so that the keys of one bucket still spread over it.
std::size_t spill_bucket(const KeyHash& hash) { return static_cast<std::size_t>(hash.low % kSpillBuckets); }
std::size_t spill_part(const KeyHash& hash, std::size_t parts) {
  return static_cast<std::size_t>(hash.low / kSpillBuckets % parts);
}

CliError spill_write_error(error::SourcePtr source) {
  return CliError::io("Failed to write a temporary unique-key file", std::move(source));
}

CliError spill_read_error(error::SourcePtr source) {
  return CliError::io("Failed to read a temporary unique-key file", std::move(source));
}

}  // namespace

Result<SpilledKeyHashes> SpilledKeyHashes::create(const std::filesystem::path& temp_dir, std::size_t table_keys) {
  platform::AnonymousFile file = platform::create_anonymous_file(temp_dir);
  if (!file.ok()) return CliError::io("Failed to create a temporary unique-key file", file.error.source());
  return SpilledKeyHashes(std::move(file.fd), table_keys);
}

SpilledKeyHashes::SpilledKeyHashes(platform::UniqueFd fd, std::size_t table_keys)
    : fd_(std::move(fd)),
      table_keys_(std::max<std::size_t>(table_keys, 1)),
      buckets_(kSpillBuckets),
      buffers_(std::make_unique_for_overwrite<Record[]>(kSpillBuckets * kSpillChunkRecords)),
      outbox_(std::make_unique_for_overwrite<Record[]>(kSpillOutboxChunks * kSpillChunkRecords)) {}

Status SpilledKeyHashes::add(const KeyHash& hash, std::uint64_t position) {
  const std::size_t index = spill_bucket(hash);
  Bucket& bucket = buckets_[index];
  Record* buffer = buffers_.get() + index * kSpillChunkRecords;
  buffer[bucket.buffered++] = Record{hash, position};
  if (bucket.buffered < kSpillChunkRecords) return {};

  std::copy_n(buffer, kSpillChunkRecords, outbox_.get() + outbox_records_);
  outbox_records_ += kSpillChunkRecords;
  bucket.chunks.push_back(chunk_count_++);
  bucket.buffered = 0;
  if (outbox_records_ < kSpillOutboxChunks * kSpillChunkRecords) return {};
  return write_outbox();
}

void SpilledKeyHashes::prefetch(const KeyHash& hash) const {
  const std::size_t index = spill_bucket(hash);
  __builtin_prefetch(buffers_.get() + index * kSpillChunkRecords + buckets_[index].buffered, 1);
}

Status SpilledKeyHashes::write_outbox() {
  const std::string_view bytes(reinterpret_cast<const char*>(outbox_.get()), outbox_records_ * sizeof(Record));
  outbox_records_ = 0;
  if (IoStatus written = platform::write_all(fd_.get(), bytes); !written) return spill_write_error(written.error());
  return {};
}

Result<std::optional<SpilledKey>> SpilledKeyHashes::first_repeat(std::uint64_t from, std::uint64_t before) {
  BRV_TRY_STATUS(write_outbox());
  if (!read_buffer_) read_buffer_ = std::make_unique_for_overwrite<Record[]>(kSpillOutboxChunks * kSpillChunkRecords);
  std::optional<SpilledKey> first;
  for (std::size_t index = 0; index < kSpillBuckets; ++index) {
    const Bucket& bucket = buckets_[index];
    const std::size_t records = bucket.chunks.size() * kSpillChunkRecords + bucket.buffered;
    std::size_t parts = 1;
    // A larger bucket is looked through in parts, by more bits of the hash.
    while (records / parts > table_keys_) parts *= 2;
    for (std::size_t part = 0; part < parts; ++part) {
      BRV_TRY_STATUS(search_bucket(index, part, parts, from, before, first));
    }
  }
  return first;
}

Status SpilledKeyHashes::search_bucket(std::size_t index, std::size_t part, std::size_t parts, std::uint64_t from,
                                       std::uint64_t before, std::optional<SpilledKey>& first) {
  const Bucket& bucket = buckets_[index];
  seen_.clear();
  seen_.expect((bucket.chunks.size() * kSpillChunkRecords + bucket.buffered) / parts);
  // False once the search is over: a record past the range, or a repeat
  // (the bucket's earliest, as its records come in order).
  auto look = [&](const Record* records, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      const Record& record = records[i];
      if (record.position >= before || (first && record.position >= first->position)) return false;
      if (parts > 1 && spill_part(record.hash, parts) != part) continue;
      if (!seen_.insert(record.hash) && record.position >= from) {
        first = record;
        return false;
      }
    }
    return true;
  };
  // Chunks next to each other in the file are read together.
  const std::vector<std::uint32_t>& chunks = bucket.chunks;
  for (std::size_t at = 0; at < chunks.size();) {
    std::size_t run = 1;
    while (at + run < chunks.size() && run < kSpillOutboxChunks && chunks[at + run] == chunks[at] + run) ++run;
    const std::uint64_t offset = std::uint64_t{chunks[at]} * kSpillChunkBytes;
    if (IoStatus got = platform::read_all_at(fd_.get(), offset, reinterpret_cast<char*>(read_buffer_.get()),
                                             run * kSpillChunkBytes);
        !got) {
      return spill_read_error(got.error());
    }
    if (!look(read_buffer_.get(), run * kSpillChunkRecords)) return {};
    at += run;
  }
  look(buffers_.get() + index * kSpillChunkRecords, bucket.buffered);
  return {};
}

}  // namespace brv::commands::ravo::rows_import
