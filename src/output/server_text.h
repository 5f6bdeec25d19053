#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brv::output {

// Text from a server made safe for a terminal cell or a tab-separated row:
// tab, line feed, vertical tab, form feed and carriage return each become one
// space (so a cell never splits a row or a line); every other control
// character (C0 including ESC, DEL, C1) is removed, so the text cannot move
// the cursor, change colours or start an escape sequence; bytes that are not
// valid UTF-8 become U+FFFD. Everything else is kept unchanged.
std::string sanitize_server_text(std::string_view text);

// Multi-line server text (a log, a quoted body) made safe for a terminal:
// as above, except that line feeds and tabs are kept; carriage return,
// vertical tab and form feed are removed with the other control characters.
std::string sanitize_server_text_multiline(std::string_view text);

// The most bytes of server text an error message quotes.
inline constexpr std::size_t kMaxQuotedServerText = 4096;

// Server text as an error message quotes it: sanitised as above and, when
// longer than `max_bytes`, cut at a character boundary within that length
// with "…" appended.
std::string quote_server_text(std::string_view text, std::size_t max_bytes = kMaxQuotedServerText);

}  // namespace brv::output
