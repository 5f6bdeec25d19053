#pragma once

#include <string_view>

namespace brv::commands::tools {

// How a tool's access is shown in the list and in its details: "write" for
// a tool that changes data, else "read".
constexpr std::string_view access_word(bool mutating) { return mutating ? "write" : "read"; }

}  // namespace brv::commands::tools
