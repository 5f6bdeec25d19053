/*
 * Formats workers as text outside JSON: summary cells, one tab-separated line built with the plain
 * table printer, and label blocks padded to a fixed width.
 */
#include "commands/workers/worker_text.h"

#include "output/table.h"
#include "output/server_text.h"

namespace brv::commands::workers {

std::string updated_by_text(const records::Worker& worker) {
  if (worker.updated_by_name && !worker.updated_by_name->empty()) return *worker.updated_by_name;
  return "-";
}

std::vector<std::string> worker_summary_cells(const records::Worker& worker) {
  return {worker.worker_id, worker.name, worker.created_at, worker.updated_at, updated_by_text(worker)};
}

std::string tab_line(const std::vector<std::string>& cells) {
  // A Listing with one empty header cell per column and a single row; format_plain does the tab
  // joining.
  output::Listing line{std::vector<std::string>(cells.size()), {cells}};
  return output::format_plain(line);
}

std::string label_lines(const std::vector<LabelRow>& rows, std::size_t width) {
  std::string out;
  for (const LabelRow& row : rows) {
    out += row.label;
    // A label as long as the width or longer gets no padding and is not cut. For example, width 5
    // with "Created" gives "Created<value>".
    if (row.label.size() < width) out.append(width - row.label.size(), ' ');
    out += output::sanitize_server_text(row.value);
    out += '\n';
  }
  return out;
}

}  // namespace brv::commands::workers
