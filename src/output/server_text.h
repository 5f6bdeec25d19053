#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brv::output {

// Text from a server (or any outside source) made safe for a terminal.
//
// Both shapes drop whole escape sequences — CSI (ESC "[" … final byte), OSC
// (ESC "]" … BEL or ST), DCS, SOS, PM and APC (… ST), the two-byte and
// intermediate-byte ESC forms, and the C1 forms of all of them — so neither
// the escape character nor the parameters of a colour or cursor sequence are
// printed. Every other control character (C0, DEL, C1) is dropped, and bytes
// that are not valid UTF-8 become U+FFFD. Everything else is kept unchanged.
//
// They differ only in white-space control characters:
// - one-line (`sanitize_server_text`), for table cells, tab-separated rows,
//   labelled lines and single log lines: a line break (LF, CR LF or a lone
//   CR), a tab, a vertical tab and a form feed each become one space, so the
//   text never splits a row or a line;
// - multi-line (`sanitize_server_text_multiline`), for texts that are
//   multi-line by nature (quoted error bodies, help texts, logs): tabs and
//   line feeds are kept, CR LF and a lone CR become a line feed, a vertical
//   tab and a form feed become a space.
std::string sanitize_server_text(std::string_view text);
// The one-line shape appended to `out`.
void append_sanitized_server_text(std::string& out, std::string_view text);
std::string sanitize_server_text_multiline(std::string_view text);

// The most bytes of server text an error message quotes.
inline constexpr std::size_t kMaxQuotedServerText = 4096;

// Server text as an error message quotes it: sanitised in the multi-line shape
// and, when longer than `max_bytes`, cut at a character boundary within that
// length with "…" appended.
std::string quote_server_text(std::string_view text, std::size_t max_bytes = kMaxQuotedServerText);

}  // namespace brv::output
