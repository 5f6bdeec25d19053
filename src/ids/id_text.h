#pragma once

#include <optional>
#include <string>
#include <string_view>

// Reading UUIDs out of text: bare IDs in the dashed or compact form, and links
// whose last path segment ends in an ID.
namespace brv::ids {

inline constexpr std::string_view kNilUuid = "00000000-0000-0000-0000-000000000000";

// The text without Unicode white space (the White_Space property) at either end.
std::string_view trim_white_space(std::string_view text);

// True for 0-9, a-f and A-F.
bool is_hex_digit(char c);

// True when `text` is exactly 36 bytes: hexadecimal digits (either case) with
// hyphens at offsets 8, 13, 18 and 23.
bool is_dashed_uuid(std::string_view text);

// True when `text` is exactly 32 hexadecimal digits.
bool is_compact_uuid(std::string_view text);

// The canonical ID held by a bare ID or by a link: the last path segment must be
// a dashed ID, or end in 32 hexadecimal digits that are the whole segment or
// follow a hyphen (a page title). Returns the dashed lower-case form, or none.
std::optional<std::string> parse_id_from_text(std::string_view text);

// The canonical ID when `text`, trimmed, is exactly one UUID in the dashed or
// compact form; none otherwise (links included).
std::optional<std::string> check_uuid(std::string_view text);

}  // namespace brv::ids
