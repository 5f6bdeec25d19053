#include "commands/ravo/rows_import/key_hashes.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "public_api/siphash.h"

namespace brv::commands::ravo::rows_import {

KeyHash hash_key_text(std::string_view text) {
  const public_api::SipHash128 hash = public_api::siphash13_128(text, 0x736f6d6570736575ull, 0x646f72616e646f6dull);
  return KeyHash{hash.high, hash.low};
}

namespace {

// The first slot to look at for `hash` among `size` (any number below
// 2^32): 32 bits of the hash scaled to the slot count.
std::size_t home_slot(const KeyHash& hash, std::size_t size) {
  return static_cast<std::size_t>(((hash.low >> 32) * static_cast<std::uint64_t>(size)) >> 32);
}

// The bits an entry's number takes among `slot_count` slots: the entries
// stay fewer than the slots, so the slot count's own bits are enough.
unsigned index_bits_for(std::size_t slot_count) {
  return std::min(32u, static_cast<unsigned>(std::bit_width(slot_count)));
}

}  // namespace

SeenKeyHashes::SlotArray::SlotArray(std::size_t count) : size_(count) {
  if (count == 0) return;
  constexpr std::size_t kHugePage = 2 * 1024 * 1024;
  const std::size_t bytes = count * sizeof(std::uint32_t);
  // Room to start the slots on a 2 MiB boundary; the pages around them are
  // never touched, so they take no memory.
  mapped_bytes_ = bytes + kHugePage;
  mapping_ = ::mmap(nullptr, mapped_bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping_ == MAP_FAILED) {
    mapping_ = nullptr;
    throw std::bad_alloc();
  }
  const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(mapping_) + kHugePage - 1) / kHugePage * kHugePage;
  data_ = reinterpret_cast<std::uint32_t*>(start);
  if (bytes >= kHugePage) ::madvise(data_, (bytes + kHugePage - 1) / kHugePage * kHugePage, MADV_HUGEPAGE);
}

SeenKeyHashes::SlotArray::~SlotArray() {
  if (mapping_ != nullptr) ::munmap(mapping_, mapped_bytes_);
}

void SeenKeyHashes::SlotArray::swap(SlotArray& other) noexcept {
  std::swap(mapping_, other.mapping_);
  std::swap(mapped_bytes_, other.mapped_bytes_);
  std::swap(data_, other.data_);
  std::swap(size_, other.size_);
}

void SeenKeyHashes::SlotArray::zero() {
  if (data_ != nullptr) std::memset(data_, 0, size_ * sizeof(std::uint32_t));
}

SeenKeyHashes::SeenKeyHashes() : slots_(kFirstSlots), index_bits_(index_bits_for(kFirstSlots)) {}

void SeenKeyHashes::clear() {
  slots_.zero();
  count_ = 0;
  expected_ = 0;
}

std::uint32_t SeenKeyHashes::slot_value(std::uint32_t index, const KeyHash& hash) const {
  const std::uint32_t number = index + 1;
  if (index_bits_ == 32) return number;
  return number | static_cast<std::uint32_t>(hash.high >> (64 - (32 - index_bits_))) << index_bits_;
}

bool SeenKeyHashes::insert(const KeyHash& hash) {
  if ((count_ + 1) * 20 > slots_.size() * 17) rebuild(grown_slot_count());
  const std::size_t size = slots_.size();
  const std::uint32_t index_mask = index_bits_ == 32 ? 0xFFFFFFFFu : (1u << index_bits_) - 1;
  const std::uint32_t fingerprint = slot_value(0, hash) & ~index_mask;
  for (std::size_t at = home_slot(hash, size);; at = at + 1 == size ? 0 : at + 1) {
    const std::uint32_t slot = slots_[at];
    if (slot == 0) {
      if (count_ / kChunkEntries == chunks_.size()) chunks_.push_back(std::make_unique<KeyHash[]>(kChunkEntries));
      chunks_[count_ / kChunkEntries][count_ % kChunkEntries] = hash;
      slots_[at] = slot_value(static_cast<std::uint32_t>(count_), hash);
      ++count_;
      return true;
    }
    if ((slot & ~index_mask) == fingerprint && entry((slot & index_mask) - 1) == hash) return false;
  }
}

std::size_t SeenKeyHashes::grown_slot_count() const {
  const std::size_t size = slots_.size();
  // The expected entries at 85% of the slots, and a little room for a
  // guess on the low side.
  const std::size_t wanted = static_cast<std::size_t>(static_cast<double>(expected_) * 1.03 / 0.85);
  return std::max(size + size / 4, std::min(size * 2, wanted));
}

void SeenKeyHashes::prefetch(const KeyHash& hash) const {
  __builtin_prefetch(slots_.data() + home_slot(hash, slots_.size()));
}

void SeenKeyHashes::rebuild(std::size_t slot_count) {
  // The slots are made from the entries alone, so the old ones go before
  // the new ones are allocated: the two are never held at once.
  slots_ = SlotArray();
  slots_ = SlotArray(slot_count);
  index_bits_ = index_bits_for(slot_count);
  // The entries are read in order but land anywhere: each one's slot is
  // fetched a few entries ahead, so the misses overlap.
  constexpr std::uint32_t kAhead = 16;
  for (std::uint32_t index = 0; index < count_; ++index) {
    if (index + kAhead < count_) __builtin_prefetch(&slots_[home_slot(entry(index + kAhead), slot_count)], 1);
    const KeyHash& hash = entry(index);
    std::size_t at = home_slot(hash, slot_count);
    while (slots_[at] != 0) at = at + 1 == slot_count ? 0 : at + 1;
    slots_[at] = slot_value(index, hash);
  }
}

}  // namespace brv::commands::ravo::rows_import
