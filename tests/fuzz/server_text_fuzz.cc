// Runs the server-text sanitiser and the quoting of server text over
// arbitrary bytes, and checks what they promise: no control character (C0,
// ESC, DEL, C1 as UTF-8; the multi-line shape and quotes keep line feeds and
// tabs), only valid UTF-8, and quotes no longer than the cap plus the
// ellipsis.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "output/server_text.h"
#include "text/utf8.h"

namespace {

void check_terminal_safe(const std::string& text, bool multi_line = false) {
  if (!brv::text::is_valid_utf8(text)) std::abort();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (multi_line && (c == '\n' || c == '\t')) continue;
    if (c < 0x20 || c == 0x7f) std::abort();
    // U+0080..U+009F are C2 80..C2 9F in UTF-8.
    if (c == 0xc2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9f) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  check_terminal_safe(brv::output::sanitize_server_text(input));
  check_terminal_safe(brv::output::sanitize_server_text_multiline(input), true);

  const std::size_t cap = size == 0 ? 0 : data[0] % 64;
  const std::string quoted = brv::output::quote_server_text(input, cap);
  check_terminal_safe(quoted, true);
  if (quoted.size() > cap + 3) std::abort();
  check_terminal_safe(brv::output::quote_server_text(input), true);
  return 0;
}
