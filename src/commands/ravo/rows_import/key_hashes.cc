#include "commands/ravo/rows_import/key_hashes.h"

#include "public_api/siphash.h"

namespace brv::commands::ravo::rows_import {

KeyHash hash_key_text(std::string_view text) {
  // Two SipHash values under unrelated keys make the 128 bits.
  return KeyHash{public_api::siphash13(text, 0x736f6d6570736575ull, 0x646f72616e646f6dull),
                 public_api::siphash13(text, 0x6c7967656e657261ull, 0x7465646279746573ull)};
}

SeenKeyHashes::SeenKeyHashes() : slots_(1024, kEmpty) {}

bool SeenKeyHashes::insert(const KeyHash& hash) {
  if ((count_ + 1) * 4 > slots_.size() * 3) grow();
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash.low & mask;; at = (at + 1) & mask) {
    const std::uint32_t index = slots_[at];
    if (index == kEmpty) {
      if (count_ % kChunkEntries == 0) chunks_.push_back(std::make_unique<KeyHash[]>(kChunkEntries));
      chunks_.back()[count_ % kChunkEntries] = hash;
      slots_[at] = static_cast<std::uint32_t>(count_++);
      return true;
    }
    if (entry(index) == hash) return false;
  }
}

void SeenKeyHashes::grow() {
  std::vector<std::uint32_t> slots(slots_.size() * 2, kEmpty);
  const std::size_t mask = slots.size() - 1;
  for (std::uint32_t index = 0; index < count_; ++index) {
    std::size_t at = entry(index).low & mask;
    while (slots[at] != kEmpty) at = (at + 1) & mask;
    slots[at] = index;
  }
  slots_.swap(slots);
}

}  // namespace brv::commands::ravo::rows_import
