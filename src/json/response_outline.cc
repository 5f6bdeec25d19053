#include "json/response_outline.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define BRV_OUTLINE_WIDE_SCANS 1
#endif

#include "json/string_unescape.h"

namespace brv::json {
namespace {

// Just past the closing quote of the string whose text starts at `p`
// (escapes stepped over); null when the text ends first. Eight bytes at a
// time where no quote or backslash is among them.
[[gnu::always_inline]] inline const char* outline_string_end(const char* p, const char* end, bool& escaped) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  for (;;) {
    while (end - p >= 8) {
      std::uint64_t w;
      std::memcpy(&w, p, sizeof w);
      const std::uint64_t quote = w ^ (kOnes * '"');
      const std::uint64_t backslash = w ^ (kOnes * '\\');
      const std::uint64_t special = (((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash)) & kHigh;
      if (special != 0) {
        if constexpr (std::endian::native == std::endian::little) p += std::countr_zero(special) / 8;
        break;
      }
      p += 8;
    }
    while (p < end && *p != '"' && *p != '\\') ++p;
    if (p >= end) return nullptr;
    if (*p == '"') return p + 1;
    escaped = true;
    if (end - p < 2) return nullptr;
    p += 2;
  }
}

// Where quotes, backslashes, opening and closing brackets and commas are
// among the 64 bytes at `p`: one bit each, the first byte lowest.
struct BlockMasks {
  std::uint64_t quote = 0;
  std::uint64_t backslash = 0;
  std::uint64_t open = 0;   // [ {
  std::uint64_t close = 0;  // ] }
  std::uint64_t comma = 0;
};

constexpr std::size_t kOutlineBlock = 64;

// The masks with what every x86-64 processor has (or byte by byte).
BlockMasks outline_block_masks(const char* p) {
  BlockMasks masks;
#if defined(__SSE2__)
  for (std::size_t k = 0; k < kOutlineBlock; k += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    // '[' and '{' (and ']' and '}') differ only in the bit 0x20.
    const __m128i folded = _mm_or_si128(v, _mm_set1_epi8(0x20));
    auto bits = [&k](__m128i equal) {
      return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(equal))) << k;
    };
    masks.quote |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')));
    masks.backslash |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('\\')));
    masks.open |= bits(_mm_cmpeq_epi8(folded, _mm_set1_epi8('{')));
    masks.close |= bits(_mm_cmpeq_epi8(folded, _mm_set1_epi8('}')));
    masks.comma |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8(',')));
  }
#else
  for (std::size_t k = 0; k < kOutlineBlock; ++k) {
    const std::uint64_t bit = std::uint64_t{1} << k;
    switch (p[k]) {
      case '"': masks.quote |= bit; break;
      case '\\': masks.backslash |= bit; break;
      case '[':
      case '{': masks.open |= bit; break;
      case ']':
      case '}': masks.close |= bit; break;
      case ',': masks.comma |= bit; break;
      default: break;
    }
  }
#endif
  return masks;
}

#if defined(BRV_OUTLINE_WIDE_SCANS)
[[gnu::target("avx2"), gnu::always_inline]] inline std::uint64_t outline_bits_avx2(__m256i v, char c, std::size_t k) {
  const auto bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(c))));
  return static_cast<std::uint64_t>(bits) << k;
}

[[gnu::target("avx2")]] BlockMasks outline_block_masks_avx2(const char* p) {
  BlockMasks masks;
  for (std::size_t k = 0; k < kOutlineBlock; k += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k));
    const __m256i folded = _mm256_or_si256(v, _mm256_set1_epi8(0x20));
    masks.quote |= outline_bits_avx2(v, '"', k);
    masks.backslash |= outline_bits_avx2(v, '\\', k);
    masks.open |= outline_bits_avx2(folded, '{', k);
    masks.close |= outline_bits_avx2(folded, '}', k);
    masks.comma |= outline_bits_avx2(v, ',', k);
  }
  return masks;
}

[[gnu::target("avx512bw")]] BlockMasks outline_block_masks_avx512(const char* p) {
  const __m512i v = _mm512_loadu_si512(p);
  const __m512i folded = _mm512_or_si512(v, _mm512_set1_epi8(0x20));
  BlockMasks masks;
  masks.quote = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('"'));
  masks.backslash = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\\'));
  masks.open = _mm512_cmpeq_epi8_mask(folded, _mm512_set1_epi8('{'));
  masks.close = _mm512_cmpeq_epi8_mask(folded, _mm512_set1_epi8('}'));
  masks.comma = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(','));
  return masks;
}
#endif

// The bytes of a block that a backslash escapes: in a run of backslashes
// every other one escapes the byte after it, so a run of odd length
// escapes the byte that follows the run. `carry` says whether the first
// byte of the block is escaped by the block before, and is set for the next.
std::uint64_t outline_escaped(std::uint64_t backslash, std::uint64_t& carry) {
  constexpr std::uint64_t kEven = 0x5555555555555555ull;
  backslash &= ~carry;  // an escaped backslash escapes nothing
  const std::uint64_t follows = (backslash << 1) | carry;
  // Runs starting on an odd place: adding the run to its start carries
  // through it, leaving a bit just past its end.
  const std::uint64_t odd_starts = backslash & ~kEven & ~follows;
  std::uint64_t ends_of_odd_starts = 0;
  carry = __builtin_add_overflow(odd_starts, backslash, &ends_of_odd_starts) ? 1 : 0;
  const std::uint64_t flip = ends_of_odd_starts << 1;
  return (kEven ^ flip) & follows;
}

// Each bit set from a quote up to (not including) the next one: the bytes
// inside strings, opening quote included.
std::uint64_t outline_prefix_xor(std::uint64_t x) {
  x ^= x << 1;
  x ^= x << 2;
  x ^= x << 4;
  x ^= x << 8;
  x ^= x << 16;
  x ^= x << 32;
  return x;
}

// Steps over the array or object that opens at `p`, 64 bytes at a time:
// returns just past its closing bracket (null when the text ends first)
// and counts the commas between its own members or elements. Strings and
// their escapes are told apart with bit masks over the whole block; the
// brackets and commas outside strings are then looked at one by one only
// in a block where the depth may come down to that of the container's own
// members.
template <BlockMasks (*Masks)(const char*)>
[[gnu::always_inline]] inline const char* outline_container_end_with(const char* p, const char* end,
                                                                     std::size_t& commas) {
  std::size_t depth = 0;
  std::uint64_t escape_carry = 0;
  std::uint64_t inside_carry = 0;  // all ones when a string runs into the block
  char last[kOutlineBlock];
  commas = 0;
  while (p < end) {
    const std::size_t n = std::min(kOutlineBlock, static_cast<std::size_t>(end - p));
    const char* block = p;
    if (n < kOutlineBlock) {
      std::memset(last, ' ', sizeof last);
      std::memcpy(last, p, n);
      block = last;
    }
    const BlockMasks masks = Masks(block);
    const std::uint64_t quotes = masks.quote & ~outline_escaped(masks.backslash, escape_carry);
    const std::uint64_t outside = ~(outline_prefix_xor(quotes) ^ inside_carry);
    inside_carry = (outside >> 63) != 0 ? 0 : ~std::uint64_t{0};
    const std::uint64_t open = masks.open & outside;
    const std::uint64_t close = masks.close & outside;
    const auto closes = static_cast<std::size_t>(std::popcount(close));
    if (depth > closes + 1) {
      // Everywhere in the block the depth stays above the container's
      // members: neither its end nor one of its own commas is here.
      depth = depth + static_cast<std::size_t>(std::popcount(open)) - closes;
      p += n;
      continue;
    }
    const std::uint64_t comma = masks.comma & outside;
    for (std::uint64_t bits = open | close | comma; bits != 0; bits &= bits - 1) {
      const std::uint64_t bit = bits & (~bits + 1);
      if ((open & bit) != 0) {
        ++depth;
      } else if ((close & bit) != 0) {
        if (--depth == 0) return p + std::countr_zero(bit) + 1;
      } else if (depth == 1) {
        ++commas;
      }
    }
    p += n;
  }
  return nullptr;
}

using ContainerEnd = const char* (*)(const char* p, const char* end, std::size_t& commas);

const char* outline_container_end_base(const char* p, const char* end, std::size_t& commas) {
  return outline_container_end_with<outline_block_masks>(p, end, commas);
}

#if defined(BRV_OUTLINE_WIDE_SCANS)
[[gnu::target("avx2,popcnt")]] const char* outline_container_end_avx2(const char* p, const char* end,
                                                                      std::size_t& commas) {
  return outline_container_end_with<outline_block_masks_avx2>(p, end, commas);
}

[[gnu::target("avx512bw,popcnt")]] const char* outline_container_end_avx512(const char* p, const char* end,
                                                                            std::size_t& commas) {
  return outline_container_end_with<outline_block_masks_avx512>(p, end, commas);
}
#endif

// The scan of `scanner`; none when the processor cannot run it.
ContainerEnd container_end_of(OutlineScanner scanner) {
  switch (scanner) {
    case OutlineScanner::Base: return outline_container_end_base;
#if defined(BRV_OUTLINE_WIDE_SCANS)
    case OutlineScanner::Avx2:
      __builtin_cpu_init();
      if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt")) return outline_container_end_avx2;
      return nullptr;
    case OutlineScanner::Avx512:
      __builtin_cpu_init();
      if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("popcnt")) return outline_container_end_avx512;
      return nullptr;
#else
    case OutlineScanner::Avx2:
    case OutlineScanner::Avx512: return nullptr;
#endif
  }
  return nullptr;
}

// The widest scan the processor runs, picked once.
ContainerEnd widest_container_end() {
  for (const OutlineScanner scanner : {OutlineScanner::Avx512, OutlineScanner::Avx2}) {
    if (const ContainerEnd scan = container_end_of(scanner)) return scan;
  }
  return outline_container_end_base;
}

// A look at JSON text that trusts it to be well formed: it only finds
// where values end. Every step fails (returns false) on what it did not
// expect.
class OutlineScan {
public:
  OutlineScan(std::string_view text, ContainerEnd container_end) : text_(text), container_end_(container_end) {}

  std::size_t pos = 0;

  int peek() {
    while (pos < text_.size() && (text_[pos] == ' ' || text_[pos] == '\t' || text_[pos] == '\n' || text_[pos] == '\r')) {
      ++pos;
    }
    return pos < text_.size() ? static_cast<unsigned char>(text_[pos]) : -1;
  }

  // The string at pos (its quote); its raw text and whether it holds an escape.
  bool string(std::string_view& raw, bool& escaped) {
    escaped = false;
    const char* begin = text_.data() + pos + 1;
    const char* after = outline_string_end(begin, text_.data() + text_.size(), escaped);
    if (after == nullptr) return false;
    raw = std::string_view(begin, static_cast<std::size_t>(after - 1 - begin));
    pos = static_cast<std::size_t>(after - text_.data());
    return true;
  }

  // Steps over the value at pos; `elements` gets the number of elements of
  // an array.
  bool value(std::size_t& elements) {
    elements = 0;
    const int c = peek();
    if (c == '"') {
      std::string_view raw;
      bool escaped = false;
      return string(raw, escaped);
    }
    if (c != '[' && c != '{') {
      pos = text_.find_first_of(",}] \t\n\r", pos);
      return pos != std::string_view::npos;
    }
    const char* begin = text_.data() + pos;
    std::size_t commas = 0;
    const char* after = container_end_(begin, text_.data() + text_.size(), commas);
    if (after == nullptr) return false;
    // An array's elements: none when only white space stands between its
    // brackets, else one more than its commas.
    ++pos;
    const bool empty = peek() == ']';
    pos = static_cast<std::size_t>(after - text_.data());
    if (c == '[') elements = empty ? 0 : commas + 1;
    return true;
  }

private:
  std::string_view text_;
  ContainerEnd container_end_;
};

std::optional<ResponseOutline> outline_response_with(std::string_view body, ContainerEnd container_end);

}  // namespace

bool outline_scanner_runs(OutlineScanner scanner) { return container_end_of(scanner) != nullptr; }

std::optional<ResponseOutline> outline_response(std::string_view body) {
  static const ContainerEnd widest = widest_container_end();
  return outline_response_with(body, widest);
}

std::optional<ResponseOutline> outline_response(std::string_view body, OutlineScanner scanner) {
  const ContainerEnd scan = container_end_of(scanner);
  return outline_response_with(body, scan != nullptr ? scan : outline_container_end_base);
}

namespace {

std::optional<ResponseOutline> outline_response_with(std::string_view body, ContainerEnd container_end) {
  OutlineScan scan(body, container_end);
  ResponseOutline outline;
  if (scan.peek() != '{') return std::nullopt;
  ++scan.pos;
  if (scan.peek() == '}') return outline;
  for (;;) {
    std::string_view key;
    bool escaped = false;
    if (scan.peek() != '"' || !scan.string(key, escaped) || escaped) return std::nullopt;
    if (scan.peek() != ':') return std::nullopt;
    ++scan.pos;
    const int first = scan.peek();
    const std::size_t start = scan.pos;
    std::size_t elements = 0;
    if (key == "next_cursor" && first == '"') {
      std::string_view raw;
      if (!scan.string(raw, escaped)) return std::nullopt;
      std::string cursor(raw);
      if (escaped) cursor.resize(json::unescape_in_place(cursor.data(), cursor.size()));
      outline.next_cursor = std::move(cursor);
    } else {
      if (!scan.value(elements)) return std::nullopt;
      if (key == "results") outline.results = first == '[' ? elements : 0;
      if (key == "has_more") outline.has_more = body.substr(start, scan.pos - start) == "true";
      if (key == "next_cursor") outline.next_cursor.reset();
    }
    const int after = scan.peek();
    if (after == '}') return outline;
    if (after != ',') return std::nullopt;
    ++scan.pos;
  }
}

}  // namespace

}  // namespace brv::json
