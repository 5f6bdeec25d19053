#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "commands/context_fwd.h"

namespace brv::commands::shared {

// Prints the long help of the command at `path` below `brv` on standard
// output, as a command that answers its own help flag does. The headings'
// escapes are kept only where standard output takes colours, as with every
// help the parser prints. A failed write is the I/O error `failure_message`.
Status print_long_help(const Context& ctx, const std::vector<std::string>& path, std::string_view failure_message);

}  // namespace brv::commands::shared
