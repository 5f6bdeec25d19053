#pragma once

#include <string_view>

namespace brv::testing {

// Whether `text` holds a byte a terminal would act on: ESC, BEL, or a C1
// control in UTF-8.
bool holds_terminal_controls(std::string_view text);

}  // namespace brv::testing
