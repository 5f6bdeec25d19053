#include "commands/datasources/response_outline.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "json/string_unescape.h"

namespace brv::commands::datasources {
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

// Where quotes, backslashes and the structural bytes [ ] { } , are among
// the (at most 16) bytes at `p`: one bit each, the first byte lowest.
struct ByteMasks {
  std::uint32_t quote = 0;
  std::uint32_t backslash = 0;
  std::uint32_t structural = 0;
};

ByteMasks outline_masks(const char* p, std::size_t n) {
  ByteMasks masks;
#if defined(__SSE2__)
  if (n == 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    auto equal = [&v](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    masks.quote = static_cast<std::uint32_t>(_mm_movemask_epi8(equal('"')));
    masks.backslash = static_cast<std::uint32_t>(_mm_movemask_epi8(equal('\\')));
    const __m128i brackets = _mm_or_si128(_mm_or_si128(equal('['), equal(']')), _mm_or_si128(equal('{'), equal('}')));
    masks.structural = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_or_si128(brackets, equal(','))));
    return masks;
  }
#endif
  for (std::size_t k = 0; k < n; ++k) {
    const char c = p[k];
    const std::uint32_t bit = 1u << k;
    if (c == '"') masks.quote |= bit;
    if (c == '\\') masks.backslash |= bit;
    if (c == '[' || c == ']' || c == '{' || c == '}' || c == ',') masks.structural |= bit;
  }
  return masks;
}

// Takes one bracket or comma outside strings; true when it closes the
// container the walk began with.
bool outline_structural_byte(char c, std::size_t& depth, std::size_t& commas) {
  switch (c) {
    case '[':
    case '{': ++depth; return false;
    case ']':
    case '}': return --depth == 0;
    default:  // ','
      if (depth == 1) ++commas;
      return false;
  }
}

// Steps over the array or object that opens at `p`, sixteen bytes at a
// time: returns just past its closing bracket (null when the text ends
// first) and counts the commas between its own members or elements.
const char* outline_container_end(const char* p, const char* end, std::size_t& commas) {
  std::size_t depth = 0;
  bool in_string = false;
  bool escaped_next = false;  // the first byte of the next block is escaped
  commas = 0;
  while (p < end) {
    const std::size_t n = std::min<std::size_t>(16, static_cast<std::size_t>(end - p));
    const ByteMasks masks = outline_masks(p, n);
    if (masks.backslash == 0 && !escaped_next) {
      // No escape in the block: a byte is inside a string when an odd
      // number of quotes stand before it (or an even number, when a string
      // runs into the block), so only the structural bytes outside strings
      // are looked at one by one.
      std::uint32_t inside = masks.quote;
      inside ^= inside << 1;
      inside ^= inside << 2;
      inside ^= inside << 4;
      inside ^= inside << 8;
      if (in_string) inside = ~inside;
      if (std::popcount(masks.quote) % 2 != 0) in_string = !in_string;
      for (std::uint32_t outside = masks.structural & ~inside; outside != 0; outside &= outside - 1) {
        const int i = std::countr_zero(outside);
        if (outline_structural_byte(p[i], depth, commas)) return p + i + 1;
      }
      p += n;
      continue;
    }
    std::uint32_t interesting = masks.quote | masks.backslash | masks.structural;
    if (escaped_next) {
      interesting &= ~1u;
      escaped_next = false;
    }
    while (interesting != 0) {
      const int i = std::countr_zero(interesting);
      const std::uint32_t bit = 1u << i;
      interesting &= interesting - 1;
      if (in_string) {
        if ((masks.backslash & bit) != 0) {
          if (static_cast<std::size_t>(i) + 1 == n) {
            escaped_next = true;
          } else {
            interesting &= ~(bit << 1);
          }
        } else if ((masks.quote & bit) != 0) {
          in_string = false;
        }
        continue;
      }
      if (p[i] == '"') {
        in_string = true;
      } else if ((masks.structural & bit) != 0 && outline_structural_byte(p[i], depth, commas)) {
        return p + i + 1;
      }
    }
    p += n;
  }
  return nullptr;
}

// A look at JSON text that trusts it to be well formed: it only finds
// where values end. Every step fails (returns false) on what it did not
// expect.
class OutlineScan {
public:
  explicit OutlineScan(std::string_view text) : text_(text) {}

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
    const char* after = outline_container_end(begin, text_.data() + text_.size(), commas);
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
};

}  // namespace

std::optional<ResponseOutline> outline_response(std::string_view body) {
  OutlineScan scan(body);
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

}  // namespace brv::commands::datasources
