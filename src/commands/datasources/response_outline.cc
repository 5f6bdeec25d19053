#include "commands/datasources/response_outline.h"

#include <bit>
#include <cstdint>
#include <cstring>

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
    const char* p = text_.data() + pos;
    const char* end = text_.data() + text_.size();
    std::size_t depth = 0;
    std::size_t commas = 0;
    bool any = false;
    bool escaped = false;
    for (;;) {
      if (p == end) return false;
      switch (*p++) {
        case '"':
          p = outline_string_end(p, end, escaped);
          if (p == nullptr) return false;
          any = true;
          break;
        case '[':
        case '{':
          if (depth > 0) any = true;
          ++depth;
          break;
        case ']':
        case '}':
          if (--depth == 0) {
            pos = static_cast<std::size_t>(p - text_.data());
            if (c == '[') elements = any ? commas + 1 : 0;
            return true;
          }
          break;
        case ',':
          if (depth == 1) ++commas;
          break;
        case ' ':
        case '\t':
        case '\n':
        case '\r':
          break;
        default:
          any = true;
          break;
      }
    }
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
