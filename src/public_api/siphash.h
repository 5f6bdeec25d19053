#pragma once

#include <cstdint>
#include <string_view>

namespace brv::public_api {

// SipHash-1-3 (one compression round per block, three finalisation rounds)
// of `bytes` under the 128-bit key (k0, k1).
std::uint64_t siphash13(std::string_view bytes, std::uint64_t k0 = 0, std::uint64_t k1 = 0);

// The 128-bit output of SipHash-1-3 (the reference's 128-bit mode), in one
// pass over `bytes`.
struct SipHash128 {
  std::uint64_t low;
  std::uint64_t high;
};
SipHash128 siphash13_128(std::string_view bytes, std::uint64_t k0, std::uint64_t k1);

}  // namespace brv::public_api
