#pragma once

// Stepping over the plain bytes of a JSON string: the bytes a string takes
// over unchanged, scanned many at a time. Shared by the readers that check
// strings (json/reader.h, json/push_checker.h).

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brv::json {

inline bool is_special_string_byte(unsigned char c, bool stop_at_high) {
  return c == '"' || c == '\\' || c < 0x20 || (stop_at_high && c >= 0x80);
}

// The number of leading bytes of `p` that a string takes over unchanged:
// the offset of the first '"', '\\', byte below 0x20 or, when
// `stop_at_high` is set, byte from 0x80 (or `size` when there is none).
inline std::size_t plain_string_bytes(const char* p, std::size_t size, bool stop_at_high) {
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time first.
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i last_control = _mm_set1_epi8(0x1F);
  for (; i + 16 <= size; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, last_control), v);  // v <= 0x1F
    const __m128i special = _mm_or_si128(control, _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(special));
    if (stop_at_high) mask |= static_cast<unsigned>(_mm_movemask_epi8(v));
    if (mask != 0) return i + static_cast<std::size_t>(std::countr_zero(mask));
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    const std::uint64_t high_mask = stop_at_high ? kHigh : 0;
    for (; i + 8 <= size; i += 8) {
      std::uint64_t w;
      std::memcpy(&w, p + i, sizeof w);
      // A byte below 0x20, a quote or a backslash (their XOR gives a zero
      // byte) sets the high bit of its lane; a borrow can set lanes above
      // the first such byte, never below it, so the lowest set lane is the
      // first special byte. Bytes from 0x80 count only when asked.
      const std::uint64_t low = (w - kOnes * 0x20) & ~w;
      const std::uint64_t q = w ^ (kOnes * '"');
      const std::uint64_t b = w ^ (kOnes * '\\');
      const std::uint64_t special =
          ((low | ((q - kOnes) & ~q) | ((b - kOnes) & ~b)) & kHigh) | (w & high_mask);
      if (special != 0) return i + static_cast<std::size_t>(std::countr_zero(special)) / 8;
    }
  }
  while (i < size && !is_special_string_byte(static_cast<unsigned char>(p[i]), stop_at_high)) ++i;
  return i;
}

}  // namespace brv::json
