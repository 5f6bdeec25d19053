/*
 * Output helpers of the Ravo commands. Tables go through the shared listing writer, while plain
 * lines and labelled lines are built here, with server text cleaned before it reaches the
 * terminal.
 */
#include "commands/ravo/ravo_table.h"

#include "output/server_text.h"
#include "output/table.h"

namespace brv::commands::ravo {

Status print_ravo_table(output::StdoutLock& out, const std::vector<std::string>& headers,
                        const std::vector<Cells>& rows, output::OutputMode mode) {
  // Padding counts characters, so cells with multi-byte text still line up. The same listing
  // serves both the Table and the Plain mode.
  output::Listing listing{headers, rows, output::CellPadding::Characters, true};
  return output::write_listing(out, mode, listing);
}

std::string plain_cell(std::string_view text) { return output::sanitize_server_text(text); }

Status write_text(output::StdoutLock& out, std::string_view text) {
  IoStatus written = out.write(text);
  // The flush runs only after the whole write has succeeded, so whichever step fails first is the
  // one reported.
  if (written) written = out.flush();
  if (!written) return error::write_output_error(std::move(written).error());
  return {};
}

std::string labelled_line(std::string_view label, std::size_t width, std::string_view value) {
  std::string line(label);
  // A label already as long as `width` gets no padding. For example, "Name" with width 8 gives
  // "Name" and four spaces before the value, while width 3 puts the value straight after "Name".
  if (line.size() < width) line.append(width - line.size(), ' ');
  line += output::sanitize_server_text(value);
  line += '\n';
  return line;
}

}  // namespace brv::commands::ravo
