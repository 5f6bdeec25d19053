#pragma once

#include <string>
#include <string_view>

namespace brv::unicode {

// Full Unicode lower-casing of UTF-8 text, independent of any locale (so "İ"
// becomes "i̇" and a final "Σ" becomes "ς"). Ill-formed bytes are kept as they are.
std::string to_lower_full(std::string_view utf8);

}  // namespace brv::unicode
