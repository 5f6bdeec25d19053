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

// How a table cell is filled up to its column's width. The width of a column
// is its widest cell, header included, counted in bytes of UTF-8 (in
// characters for CharacterColumns).
enum class CellPadding {
  // Spaces are added until the cell is that many bytes long.
  Bytes,
  // Spaces are added until the cell is that many characters (Unicode scalar
  // values) long; a longer cell is kept whole. The rule of the workers
  // tables: rows with multi-byte text still line up, the column merely comes
  // out wider than its longest value.
  Characters,
  // Columns as wide as their widest cell counted in characters (Unicode
  // scalar values), and spaces added up to that many characters.
  CharacterColumns,
};

struct Listing {
  // The column names shown in table mode, upper case ("ID", "CONTENT TYPE").
  std::vector<std::string> headers;
  // One row per item in the service's order, one cell per column.
  std::vector<std::vector<std::string>> rows;
  CellPadding padding = CellPadding::Bytes;
  // Pads the last column as well, so a line ends in spaces whenever its last
  // cell is shorter than that column (the Ravo tables).
  bool pad_last_column = false;
  // Removes the Unicode white space at the end of every table line (after
  // padding), so that no line ends in spaces.
  bool trim_line_ends = false;
};

// The header line, then one line per row. Every column but the last is
// padded with spaces to its width (see CellPadding); columns are separated
// by two spaces; the last cell is not padded (unless pad_last_column), so
// no line ends in a space unless its last cell does. Each line ends with a
// line feed.
std::string format_table(const Listing& listing);
// One line per row: the cells separated by tabs, no header.
std::string format_plain(const Listing& listing);

// For a listing written out a row at a time (too long to hold whole), with
// cells already through sanitize_server_text: the width a cell claims in its
// column (the widths are the greatest claim of each column, header
// included), and the table or plain line of a row appended to `out`, laid
// out as format_table and format_plain lay it out with the options of
// `layout` (its headers and rows are not used).
std::size_t column_width(std::string_view cell, CellPadding padding);
void append_table_line(std::string& out, const std::vector<std::string_view>& cells,
                       const std::vector<std::size_t>& widths, const Listing& layout);
void append_plain_line(std::string& out, const std::vector<std::string_view>& cells);

// Prints `listing` in `mode`, which must be Table or Plain (JSON output is the
// command's own record or value, printed with the JSON printer). A listing
// without rows prints `empty_message` and a line feed on `err` (standard
// error) in Table mode (a failed write of it is ignored) and nothing in Plain
// mode. A failed write on standard output is the I/O error "Failed to write
// output".
Status print_listing(StdoutLock& out, ColorStream& err, OutputMode mode, const Listing& listing,
                     std::string_view empty_message);

// Writes `listing` in `mode` (Table or Plain) whatever its row count: a
// table without rows is its header line alone, a plain listing without rows
// nothing. A failed write is the I/O error "Failed to write output".
Status write_listing(StdoutLock& out, OutputMode mode, const Listing& listing);

}  // namespace brv::output
