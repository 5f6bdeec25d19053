#pragma once

// Reading the inside of a framed screen drawn with ui_fixture.h.

#include <cstdint>
#include <string>
#include <string_view>

#include "tui/buffer.h"
#include "tui/frame.h"
#include "unit/workers_ui/ui/ui_fixture.h"

namespace brv::workers_ui::ui::testing {

// The text between the side borders of row `y`, trailing blanks removed.
inline std::string inside(const tui::Buffer& buf, std::uint16_t y) {
  std::string text;
  for (std::uint16_t x = 1; x + 1 < buf.area().width; ++x) text += buf.at(x, y).symbol();
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace brv::workers_ui::ui::testing
