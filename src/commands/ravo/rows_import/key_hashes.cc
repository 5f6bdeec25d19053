#include "commands/ravo/rows_import/key_hashes.h"

#include "public_api/siphash.h"

namespace brv::commands::ravo::rows_import {

KeyHash hash_key_text(std::string_view text) {
  // Two SipHash values under unrelated keys make the 128 bits.
  return KeyHash{public_api::siphash13(text, 0x736f6d6570736575ull, 0x646f72616e646f6dull),
                 public_api::siphash13(text, 0x6c7967656e657261ull, 0x7465646279746573ull)};
}

namespace {

// The first slot to look at for `hash` among `size` (any number below
// 2^32): 32 bits of the hash scaled to the slot count.
std::size_t home_slot(const KeyHash& hash, std::size_t size) {
  return static_cast<std::size_t>(((hash.low >> 32) * static_cast<std::uint64_t>(size)) >> 32);
}

}  // namespace

SeenKeyHashes::SeenKeyHashes() : slots_(1024, 0) {}

std::uint32_t SeenKeyHashes::slot_value(std::uint32_t index, const KeyHash& hash) const {
  const std::uint32_t number = index + 1;
  if (index_bits_ == 32) return number;
  return number | static_cast<std::uint32_t>(hash.high >> (64 - (32 - index_bits_))) << index_bits_;
}

bool SeenKeyHashes::insert(const KeyHash& hash) {
  if (count_ + 2 >= (std::uint64_t{1} << index_bits_)) {
    index_bits_ = 32;  // the index needs every bit now
    rebuild(slots_.size());
  }
  if ((count_ + 1) * 20 > slots_.size() * 17) rebuild(slots_.size() + slots_.size() / 4);
  const std::size_t size = slots_.size();
  const std::uint32_t index_mask = index_bits_ == 32 ? 0xFFFFFFFFu : (1u << index_bits_) - 1;
  const std::uint32_t fingerprint = slot_value(0, hash) & ~index_mask;
  for (std::size_t at = home_slot(hash, size);; at = at + 1 == size ? 0 : at + 1) {
    const std::uint32_t slot = slots_[at];
    if (slot == 0) {
      if (count_ % kChunkEntries == 0) chunks_.push_back(std::make_unique<KeyHash[]>(kChunkEntries));
      chunks_.back()[count_ % kChunkEntries] = hash;
      slots_[at] = slot_value(static_cast<std::uint32_t>(count_), hash);
      ++count_;
      return true;
    }
    if ((slot & ~index_mask) == fingerprint && entry((slot & index_mask) - 1) == hash) return false;
  }
}

void SeenKeyHashes::rebuild(std::size_t slot_count) {
  // The slots are made from the entries alone, so the old ones go before
  // the new ones are allocated: the two are never held at once.
  std::vector<std::uint32_t>().swap(slots_);
  slots_.assign(slot_count, 0);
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
