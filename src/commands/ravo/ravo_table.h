#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "error/result.h"
#include "output/output_mode.h"
#include "output/stdout_lock.h"

// The text tables of the Ravo commands, on the shared table code of
// output/table.h: widths in bytes, padding in characters, the last column
// padded too; plain mode writes the cells tab-separated without headers.
// Cells are server text and are cleaned for the terminal in both modes.
namespace brv::commands::ravo {

using Cells = std::vector<std::string>;

// `mode` is Table or Plain. A table without rows is its header line alone.
// A failed write is "Failed to write output".
Status print_ravo_table(output::StdoutLock& out, const std::vector<std::string>& headers,
                        const std::vector<Cells>& rows, output::OutputMode mode);

// One cell of a plain line written by a command itself: tab, line feed and
// carriage return each become a space, control characters are dropped.
std::string plain_cell(std::string_view text);

// Writes `text` whole on the locked standard output; "Failed to write output".
Status write_text(output::StdoutLock& out, std::string_view text);

// `label` padded with spaces to `width` characters, then `value`, then a line feed.
std::string labelled_line(std::string_view label, std::size_t width, std::string_view value);

}  // namespace brv::commands::ravo
