/*
 * Lays out a Listing as an aligned table or as tab-separated plain lines and writes it to standard
 * output. Every header and cell first goes through sanitize_server_text. table_text then measures
 * each column over the header and all rows before append_line_of_cells writes any line, so the
 * whole listing is held at once. The exported append_* helpers give the same line layout to
 * callers that measure widths themselves and stream rows. Both print paths abort in JSON mode and
 * turn a failed write or flush into the output write error.
 */
#include "output/table.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "output/server_text.h"
#include "output/stderr_lock.h"
#include "text/utf8.h"
#include "text/white_space.h"

namespace brv::output {
namespace {

using Row = std::vector<std::string>;

// A row with the wrong number of cells is a programming error in the caller.
void check_width(const Listing& listing, const Row& row) {
  // Checked before any cell is sanitized, so table_text can index row[column] for every header
  // column without bounds checks.
  if (row.size() != listing.headers.size()) {
    std::fprintf(stderr, "listing row has %zu cells for %zu columns\n", row.size(), listing.headers.size());
    std::abort();
  }
}

std::vector<Row> sanitized_rows(const Listing& listing) {
  std::vector<Row> rows;
  rows.reserve(listing.rows.size());
  for (const Row& row : listing.rows) {
    check_width(listing, row);
    Row& cells = rows.emplace_back();
    cells.reserve(row.size());
    for (const std::string& cell : row) cells.push_back(sanitize_server_text(cell));
  }
  return rows;
}

// The length of sanitized (valid UTF-8) text in the unit `padding` fills.
std::size_t cell_length(std::string_view cell, CellPadding padding) {
  // Bytes counts bytes, and both Characters and CharacterColumns count characters here, while
  // column_length below measures widths in characters only for CharacterColumns. Under Characters,
  // a column holding "ab" and "é" is 2 bytes wide, so "é" (one character) gets one space and both
  // cells end up two characters long.
  if (padding == CellPadding::Bytes) return cell.size();
  return text::char_count(cell);
}

// The width of a column in the unit of `padding`.
std::size_t column_length(std::string_view cell, CellPadding padding) {
  return padding == CellPadding::CharacterColumns ? text::char_count(cell) : cell.size();
}

void trim_line_end(std::string& out, std::size_t line_start) {
  // Strips trailing white space again and again until none is found, never cutting into text
  // before line_start, so earlier lines in `out` are left alone.
  while (out.size() > line_start) {
    const std::size_t length = text::trailing_white_space_length(std::string_view(out).substr(line_start));
    if (length == 0) break;
    out.resize(out.size() - length);
  }
}

template <class Cells>
void append_line_of_cells(std::string& out, const Cells& cells, const std::vector<std::size_t>& widths,
                          CellPadding padding, bool pad_last, bool trim) {
  const std::size_t line_start = out.size();
  for (std::size_t column = 0; column < cells.size(); ++column) {
    const std::string_view cell = cells[column];
    out += cell;
    const bool last = column + 1 == cells.size();
    // With pad_last off, the last cell gets neither padding nor a separator. Example: headers ID,
    // NAME and a row 1, alpha give widths 2 and 5, so the lines are "ID  NAME" and "1   alpha".
    if (last && !pad_last) break;
    const std::size_t length = cell_length(cell, padding);
    if (length < widths[column]) out.append(widths[column] - length, ' ');
    // Two spaces go only between columns; the last column takes none even when it is padded.
    if (!last) out += "  ";
  }
  if (trim) trim_line_end(out, line_start);
  out += '\n';
}

std::string table_text(const Row& header, const std::vector<Row>& rows, const Listing& listing) {
  const CellPadding padding = listing.padding;
  // Each width starts at the header's length and grows to the widest row cell, so a listing
  // without rows is sized by its headers alone.
  std::vector<std::size_t> widths(header.size());
  for (std::size_t column = 0; column < header.size(); ++column) {
    widths[column] = column_length(header[column], padding);
    for (const Row& row : rows) widths[column] = std::max(widths[column], column_length(row[column], padding));
  }
  std::string out;
  const bool pad_last = listing.pad_last_column;
  const bool trim = listing.trim_line_ends;
  append_line_of_cells(out, header, widths, padding, pad_last, trim);
  for (const Row& row : rows) append_line_of_cells(out, row, widths, padding, pad_last, trim);
  return out;
}

template <class Cells>
void append_plain_cells(std::string& out, const Cells& row) {
  for (std::size_t column = 0; column < row.size(); ++column) {
    if (column > 0) out += '\t';
    out += row[column];
  }
  out += '\n';
}

std::string plain_text(const std::vector<Row>& rows) {
  std::string out;
  for (const Row& row : rows) append_plain_cells(out, row);
  return out;
}

Row sanitized_header(const Listing& listing) {
  Row header;
  header.reserve(listing.headers.size());
  for (const std::string& name : listing.headers) header.push_back(sanitize_server_text(name));
  return header;
}

void print_empty_message(ColorStream& err, std::string_view message) {
  std::string line(message);
  line += '\n';
  (void)err.write(line);
}

}  // namespace

std::size_t column_width(std::string_view cell, CellPadding padding) { return column_length(cell, padding); }

void append_table_line(std::string& out, const std::vector<std::string_view>& cells,
                       const std::vector<std::size_t>& widths, const Listing& layout) {
  append_line_of_cells(out, cells, widths, layout.padding, layout.pad_last_column, layout.trim_line_ends);
}

void append_plain_line(std::string& out, const std::vector<std::string_view>& cells) { append_plain_cells(out, cells); }

std::string format_table(const Listing& listing) {
  return table_text(sanitized_header(listing), sanitized_rows(listing), listing);
}

std::string format_plain(const Listing& listing) { return plain_text(sanitized_rows(listing)); }

Status write_listing(StdoutLock& out, OutputMode mode, const Listing& listing) {
  if (mode == OutputMode::Json) {
    std::fputs("write_listing called in JSON mode\n", stderr);
    std::abort();
  }
  std::string text = mode == OutputMode::Table ? format_table(listing) : format_plain(listing);
  IoStatus written = out.write(text);
  if (written) written = out.flush();
  if (!written) return error::write_output_error(std::move(written).error());
  return {};
}

Status print_listing(StdoutLock& out, ColorStream& err, OutputMode mode, const Listing& listing,
                     std::string_view empty_message) {
  if (mode == OutputMode::Json) {
    std::fputs("print_listing called in JSON mode\n", stderr);
    std::abort();
  }
  if (listing.rows.empty()) {
    // An empty listing in Plain mode writes nothing at all, not even the message.
    if (mode == OutputMode::Table) print_empty_message(err, empty_message);
    return {};
  }
  std::string text = mode == OutputMode::Table ? format_table(listing) : format_plain(listing);
  IoStatus written = out.write(text);
  if (written) written = out.flush();
  if (!written) return error::write_output_error(std::move(written).error());
  return {};
}

}  // namespace brv::output
