/*
 * Derives a token ID and a space ID from a saved token's own text, without asking the server.
 * token_structure splits the token at dots and keeps the second segment as the token ID. It
 * decodes the third segment with the strict base64url decoder and writes bytes 4 to 19 of the
 * result as dashed hex; whatever cannot be derived is "N/A".
 */
#include "commands/shared/token_structure.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace brv::commands::shared {
namespace {

constexpr std::string_view kNotAvailable = "N/A";

// Maps one character of the URL-safe alphabet to its 6-bit value; anything else, "=" padding
// included, is -1.
int base64url_digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

// Strict unpadded base64url: no "=", no other characters, no length that
// leaves a lone digit, and unused bits of the last digit zero.
std::optional<std::string> decode_base64url(std::string_view text) {
  // Each digit carries 6 bits, so a length of 4k+1 leaves 6 bits, less than a byte; lengths 4k+2
  // and 4k+3 end with one and two bytes.
  if (text.size() % 4 == 1) return std::nullopt;
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    int digit = base64url_digit(c);
    if (digit < 0) return std::nullopt;
    bits = (bits << 6) | static_cast<std::uint32_t>(digit);
    count += 6;
    // count holds the bits not yet emitted: after successive digits it runs 6, 4, 2, 0, so at most
    // one byte comes out per digit.
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<char>((bits >> count) & 0xff));
    }
  }
  // The leftover is 0, 2 or 4 bits; "QQ" (12 bits) emits one byte and its low 4 bits must be zero.
  if ((bits & ((1u << count) - 1)) != 0) return std::nullopt;
  return out;
}

std::string dashed_hex(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 hex grouping of 16 bytes.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    auto b = static_cast<unsigned char>(bytes[i]);
    out += kHex[b >> 4];
    out += kHex[b & 0xf];
  }
  return out;
}

}  // namespace

TokenStructure token_structure(std::string_view token) {
  std::vector<std::string_view> segments;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = token.find('.', start);
    // Empty segments are kept, so "a..b" still has three segments.
    segments.push_back(token.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (segments.size() < 3) return {std::string(kNotAvailable), std::string(kNotAvailable)};
  TokenStructure out{std::string(segments[1]), std::string(kNotAvailable)};
  auto payload = decode_base64url(segments[2]);
  // A payload that fails to decode or is under 20 bytes leaves the space ID "N/A", while the token
  // ID from the second segment stays.
  if (payload && payload->size() >= 20) out.space_id = dashed_hex(std::string_view(*payload).substr(4, 16));
  return out;
}

}  // namespace brv::commands::shared
