#pragma once

// The unique keys an import has seen, each kept as a 128-bit hash of its
// canonical text (16 bytes whatever the key's length) instead of the text.
// Two keys with one hash are told apart by the caller, which goes back to
// the rows to confirm a suspected duplicate before reporting it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace brv::commands::ravo::rows_import {

struct KeyHash {
  std::uint64_t high = 0;
  std::uint64_t low = 0;

  bool operator==(const KeyHash&) const = default;
};

// The 128-bit hash of a key's canonical text.
KeyHash hash_key_text(std::string_view text);

class SeenKeyHashes {
public:
  SeenKeyHashes();

  // Adds `hash`; false when it was there already.
  bool insert(const KeyHash& hash);
  // The number of hashes likely to come in all: the slots then grow in
  // larger steps (up to twice their number at a time) towards what that
  // many need, so fewer rebuilds are made; a wrong guess costs no more than
  // that.
  void expect(std::size_t count) { expected_ = count; }
  // Starts fetching the memory that inserting `hash` looks at first, so
  // that work done meanwhile hides the wait.
  void prefetch(const KeyHash& hash) const;
  std::size_t size() const { return count_; }
  // The hash added `index`-th (counted from 0, repeats not counted).
  const KeyHash& operator[](std::size_t index) const { return entry(static_cast<std::uint32_t>(index)); }
  // Empties the set but keeps its memory, for the next set of about as many.
  void clear();

private:
  static constexpr std::size_t kChunkEntries = 1 << 16;
  static constexpr std::size_t kFirstSlots = 1024;

  // Zeroed slots, in 2 MiB pages where the system gives them: the slots are
  // looked at in no order, and with small pages most looks would also miss
  // the processor's cache of page addresses.
  class SlotArray {
  public:
    explicit SlotArray(std::size_t count = 0);
    ~SlotArray();
    SlotArray(SlotArray&& other) noexcept { swap(other); }
    SlotArray& operator=(SlotArray&& other) noexcept {
      swap(other);
      return *this;
    }

    std::size_t size() const { return size_; }
    const std::uint32_t* data() const { return data_; }
    void zero();
    std::uint32_t& operator[](std::size_t i) { return data_[i]; }
    std::uint32_t operator[](std::size_t i) const { return data_[i]; }

  private:
    void swap(SlotArray& other) noexcept;

    void* mapping_ = nullptr;
    std::size_t mapped_bytes_ = 0;
    std::uint32_t* data_ = nullptr;
    std::size_t size_ = 0;
  };

  const KeyHash& entry(std::uint32_t index) const { return chunks_[index / kChunkEntries][index % kChunkEntries]; }
  // A slot's value for entry `index`: the index plus one (0 is an empty
  // slot) and, above the index bits, bits of the hash that spare most
  // probes a look at the entry itself.
  std::uint32_t slot_value(std::uint32_t index, const KeyHash& hash) const;
  std::size_t grown_slot_count() const;
  void rebuild(std::size_t slot_count);

  // The hashes in the order added, in chunks that never move.
  std::vector<std::unique_ptr<KeyHash[]>> chunks_;
  // Open addressing over the entries (linear probing; the slots grow when
  // more than 85% are used, by a quarter unless more are expected, which
  // keeps them near 4.7 to 5.9 bytes an entry).
  SlotArray slots_;
  // The bits of a slot that hold the index: as few as the slot count needs,
  // so the fingerprint above them is as long as can be.
  unsigned index_bits_;
  std::size_t count_ = 0;
  std::size_t expected_ = 0;
};

}  // namespace brv::commands::ravo::rows_import
