#pragma once

#include <string>
#include <vector>

#include "records/workers/worker.h"

// How the workers commands show a worker outside JSON. Every text from the
// service is made safe for the terminal on the way (output/server_text.h).
namespace brv::commands::workers {

// `updatedByName` when present and not empty, else "-" (as it came: callers
// sanitize).
std::string updated_by_text(const records::Worker& worker);

// The cells of a worker in `list` and `create`: ID, name, created, updated
// and the updated-by text.
std::vector<std::string> worker_summary_cells(const records::Worker& worker);

// The cells joined by tabs and ended by a line feed, each sanitized first.
std::string tab_line(const std::vector<std::string>& cells);

// "<label padded to `width` characters><value>\n" for each row, the value
// sanitized: the label-and-value blocks of `get` and `availability`.
struct LabelRow {
  std::string label;
  std::string value;
};
std::string label_lines(const std::vector<LabelRow>& rows, std::size_t width);

}  // namespace brv::commands::workers
