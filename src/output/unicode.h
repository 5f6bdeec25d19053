#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brv::output {

// Splits UTF-8 `text` at runs of Unicode white space, dropping empty pieces.
std::vector<std::string> split_whitespace(std::string_view text);

}  // namespace brv::output
