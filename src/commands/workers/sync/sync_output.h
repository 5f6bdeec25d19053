#pragma once

// Writing steps shared by the sync subcommands.

#include <string>
#include <string_view>

#include "commands/context.h"
#include "commands/workers/sync/status_text.h"

namespace brv::commands::workers::sync {

// Writes `text` on standard error with its style sequences as they stand,
// whatever the stream and NO_COLOR say. A failed write is ignored.
void write_stderr_raw(const Context& ctx, std::string_view text);

// A link as shown on standard error: made safe for the terminal, then an
// OSC 8 hyperlink where standard error takes one.
std::string stderr_link_text(const Context& ctx, std::string_view url);
LinkText stderr_links(const Context& ctx);

}  // namespace brv::commands::workers::sync
