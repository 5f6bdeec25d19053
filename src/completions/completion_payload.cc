/*
 * Decodes the payload variable in two stages: strict padded base64 into bytes, then the JSON
 * record through records::parse_completion_payload. The result is accepted only at version 1 with
 * at least one word. Any failure gives nullopt, which the caller treats as no request.
 */
#include "completions/completion_payload.h"

#include <array>
#include <cstdint>

#include "records/completion_payload.h"

namespace brv::completions {

namespace {

// The value of one base64 character, or -1.
constexpr std::array<std::int8_t, 256> kBase64Values = [] {
  std::array<std::int8_t, 256> table{};
  table.fill(-1);
  const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
  return table;
}();

}  // namespace

std::optional<std::string> decode_padded_base64(std::string_view text) {
  // Every group is four characters, so a three-character text such as "QQ=" is refused before
  // decoding.
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t group = 0; group < text.size(); group += 4) {
    // Only the final group may hold '='; an '=' in an earlier group maps to -1 in the table and
    // refuses the text.
    const bool last = group + 4 == text.size();
    std::size_t padding = 0;
    if (last) {
      if (text[group + 3] == '=') ++padding;
      // A third-position '=' counts only after a fourth-position one, so "QQ=A" has no padding and
      // then fails on its '='.
      if (padding == 1 && text[group + 2] == '=') ++padding;
    }
    std::uint32_t bits = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      std::int8_t value = 0;
      if (k < 4 - padding) {
        value = kBase64Values[static_cast<unsigned char>(text[group + k])];
        if (value < 0) return std::nullopt;
      }
      // Padded positions add six zero bits, keeping every group at 24 bits.
      bits = (bits << 6) | static_cast<std::uint32_t>(value);
    }
    // The padded form is canonical only when the bits no byte uses are clear.
    if ((padding == 1 && (bits & 0xFF) != 0) || (padding == 2 && (bits & 0xFFFF) != 0)) return std::nullopt;
    // Padding 2 leaves one byte and padding 1 leaves two: "QQ==" gives bits 0x410000 and the
    // single byte 'A', while "QR==" was refused above because 0x1000 remains in the low 16 bits.
    out.push_back(static_cast<char>((bits >> 16) & 0xFF));
    if (padding < 2) out.push_back(static_cast<char>((bits >> 8) & 0xFF));
    if (padding < 1) out.push_back(static_cast<char>(bits & 0xFF));
  }
  return out;
}

std::optional<std::vector<std::string>> completion_request_words(std::string_view variable_value) {
  std::optional<std::string> bytes = decode_padded_base64(variable_value);
  if (!bytes) return std::nullopt;
  auto payload = records::parse_completion_payload(*bytes);
  if (!payload) return std::nullopt;
  // An empty args list is refused because the completed word is the last one.
  if (payload->version != 1 || payload->args.empty()) return std::nullopt;
  return std::move(payload->args);
}

}  // namespace brv::completions
