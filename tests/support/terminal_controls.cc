/*
 * Scans the bytes once for ESC or BEL, or for C2 followed by 80 to 9F, the UTF-8 form of the C1
 * controls U+0080 to U+009F.
 */
#include "support/terminal_controls.h"

namespace brv::testing {

bool holds_terminal_controls(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == 0x1b || c == 0x07) return true;
    if (c == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
  }
  return false;
}

}  // namespace brv::testing
