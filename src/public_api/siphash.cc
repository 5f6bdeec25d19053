/*
 * Computes keyed SipHash with one round per 8-byte block and three finalisation rounds, giving a
 * 64-bit result or a 128-bit pair. Both variants share initial_state and absorb_all, which read
 * the input as little-endian 64-bit words. They differ only in the marker values XORed into the
 * state at the start and before each finalisation. The result depends only on the bytes and the
 * two key words, not on the machine's byte order.
 */
#include "public_api/siphash.h"

#include <bit>
#include <cstddef>
#include <cstring>

namespace brv::public_api {
namespace {

constexpr std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct State {
  std::uint64_t v0, v1, v2, v3;

  void round() {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
  }

  void absorb(std::uint64_t m) {
    v3 ^= m;
    round();
    v0 ^= m;
  }
};

std::uint64_t load_le(const unsigned char* p, std::size_t n) {
  std::uint64_t m = 0;
  // Byte i fills bits 8i to 8i+7. With n below 8 the top bytes stay zero, and n of 0 gives 0.
  for (std::size_t i = 0; i < n; ++i) m |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  return m;
}

// A whole block, in one load where the machine is little-endian.
std::uint64_t load_block(const unsigned char* p) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t m;
    std::memcpy(&m, p, sizeof m);
    return m;
  }
  return load_le(p, 8);
}

// The state after every block of `bytes` (the last one with the length
// in its top byte), before the finalisation.
State absorb_all(std::string_view bytes, State s) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t full = bytes.size() / 8 * 8;
  for (std::size_t i = 0; i < full; i += 8) s.absorb(load_block(data + i));
  // The tail holds the 0 to 7 bytes after the last full block. An 11-byte input absorbs one block,
  // then a word with 3 bytes and 11 in its top byte; an empty input absorbs only a word with 0 in
  // its top byte.
  std::uint64_t last = load_le(data + full, bytes.size() - full);
  last |= static_cast<std::uint64_t>(bytes.size() & 0xff) << 56;
  s.absorb(last);
  return s;
}

State initial_state(std::uint64_t k0, std::uint64_t k1) {
  return State{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
               k1 ^ 0x7465646279746573ULL};
}

}  // namespace

std::uint64_t siphash13(std::string_view bytes, std::uint64_t k0, std::uint64_t k1) {
  State s = absorb_all(bytes, initial_state(k0, k1));
  s.v2 ^= 0xff;
  for (int i = 0; i < 3; ++i) s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

SipHash128 siphash13_128(std::string_view bytes, std::uint64_t k0, std::uint64_t k1) {
  State start = initial_state(k0, k1);
  start.v1 ^= 0xee;
  State s = absorb_all(bytes, start);
  s.v2 ^= 0xee;
  for (int i = 0; i < 3; ++i) s.round();
  const std::uint64_t low = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
  // The high half continues from the state that gave the low half, after another marker and three
  // more rounds.
  s.v1 ^= 0xdd;
  for (int i = 0; i < 3; ++i) s.round();
  return SipHash128{low, s.v0 ^ s.v1 ^ s.v2 ^ s.v3};
}

}  // namespace brv::public_api
