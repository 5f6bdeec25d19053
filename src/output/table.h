#pragma once

// The table and plain forms of a listing command's result.
//
//   output::Listing listing{{"FUNCTION", "ACCESS", "DESCRIPTION"}, {}};
//   for (const auto& tool : tools) listing.rows.push_back({tool.name, access(tool), tool.description});
//   output::StdoutLock out = ctx.lock_stdout();
//   if (mode == output::OutputMode::Json) return output::write_json_record(out, tools, "Failed to serialize tools");
//   output::ColorStream err = ctx.stderr_stream().stream();
//   return output::print_listing(out, err, mode, listing, "No tools found in this workspace.");
//
// Every cell passes through sanitize_server_text before it is laid out, so
// callers hand over server text as it came.

#include <string>
#include <string_view>
#include <vector>

#include "error/result.h"
#include "output/color_stream.h"
#include "output/output_mode.h"
#include "output/stdout_lock.h"

namespace brv::output {

struct Listing {
  // The column names shown in table mode, upper case ("ID", "CONTENT TYPE").
  std::vector<std::string> headers;
  // One row per item in the service's order, one cell per column.
  std::vector<std::vector<std::string>> rows;
};

// The header line, then one line per row. Every column but the last is
// padded with spaces to its widest cell, header included (widths in bytes);
// columns are separated by two spaces; the last cell is not padded. Each
// line ends with a line feed.
std::string format_table(const Listing& listing);
// One line per row: the cells separated by tabs, no header.
std::string format_plain(const Listing& listing);

// Prints `listing` in `mode`, which must be Table or Plain (JSON output is the
// command's own record or value, printed with the JSON printer). A listing
// without rows prints `empty_message` and a line feed on `err` (standard
// error) in Table mode (a failed write of it is ignored) and nothing in Plain
// mode. A failed write on standard output is the I/O error "Failed to write
// output".
Status print_listing(StdoutLock& out, ColorStream& err, OutputMode mode, const Listing& listing,
                     std::string_view empty_message);

}  // namespace brv::output
