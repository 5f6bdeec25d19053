#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "commands/context.h"
#include "commands/datasources/page_spool.h"
#include "error/result.h"
#include "json/tape.h"
#include "output/output_mode.h"
#include "output/stdout_lock.h"

// The text forms of data-source pages: one column per property name (in
// byte order) after the page ID, every property type rendered as one cell.
namespace brv::commands::datasources {

// One property value ({"type": T, T: ...}) of `tape` as cell text.
std::string render_property_value(const json::Tape& tape, json::Tape::Index property);

// A user's name, else its person's e-mail address, else its ID (each only
// when a non-empty string); none otherwise.
std::optional<std::string> person_label(const json::Tape& tape, json::Tape::Index user);

// The rows of the pages as they arrive, each rendered at once and set
// aside (its page JSON can go), and the table or plain lines of all of them
// at the end: the columns are the property names of all pages, the ID
// first, and a table needs the widest cell of each. Cells go through
// sanitize_server_text; widths are counted in bytes and padded in
// characters, the last column unpadded.
//
// Plain lines need no widths: as long as no page brings a column that the
// first did not have, each row is set aside as its finished line, and the
// lines are written out as they are. Rows after a new column are set aside
// as cells, and the lines before are laid out again by all the columns
// (a cell holds no tab or line feed, so a line splits into its cells).
class PageRows {
public:
  // `mode`: Table or Plain.
  PageRows(const Context& ctx, output::OutputMode mode)
      : table_(mode == output::OutputMode::Table), spool_(ctx), line_spool_(ctx) {}

  // Renders the page at `page` of `tape`.
  Status take(const json::Tape& tape, json::Tape::Index page);

  std::uint64_t count() const { return count_; }

  // The header line (Table only) and one line per page, then flushes; a
  // failed write is the I/O error "Failed to write output".
  Status print(output::StdoutLock& out) const;

private:
  std::size_t put_cell(std::string_view text);
  // Sets the row aside as its plain line, when the first row's columns hold it.
  bool take_line(const json::Tape& tape, json::Tape::Index page);
  // The lines set aside, laid out by the columns of all rows, into `text`
  // (written to `out` in pieces).
  IoStatus relay_lines(output::StdoutLock& out, std::string& text, const std::vector<std::size_t>& place) const;

  std::map<std::string, std::size_t, std::less<>> numbers_;  // the column names met, numbered as met
  std::vector<std::size_t> widths_;                          // by number
  std::size_t id_width_ = 0;
  std::uint64_t count_ = 0;
  bool table_;
  PageSpool spool_;
  std::string record_;                // the row being set aside
  std::vector<json::Tape::Index> keys_;  // the page's property names
  // Plain: rows set aside as lines, laid out by `line_columns_` (the first
  // row's property names, in byte order), until a row has another name.
  bool lines_open_ = true;
  std::vector<std::string> line_columns_;
  PageSpool line_spool_;
};

}  // namespace brv::commands::datasources
