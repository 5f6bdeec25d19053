#pragma once

// Case handling for ASCII words (protocol tokens, header names, HTTP methods,
// status words): only the letters A-Z and a-z change; every other byte stays.

#include <string>
#include <string_view>

namespace brv::text {

std::string ascii_upper(std::string_view text);
std::string ascii_lower(std::string_view text);
// Equal when the ASCII letters are compared without case.
bool ascii_iequals(std::string_view a, std::string_view b);

}  // namespace brv::text
