/*
 * Turns a page of runs into plain text or a padded table through one shared six-column listing.
 * For the colored table, it then wraps the line of each failed run in red. The display helpers
 * supply the actor, exit code and end time cells.
 */
#include "commands/workers/runs/runs_table.h"

#include <string_view>

#include "output/style.h"
#include "output/table.h"

namespace brv::commands::workers::runs {

namespace {


// Rows follow the order of `runs`, one per run; runs_table relies on this to match each line to
// its run.
output::Listing runs_listing(const std::vector<records::Run>& runs) {
  output::Listing listing{{"RUN ID", "NAME", "ACTOR", "EXIT CODE", "STARTED AT", "ENDED AT"},
                          {},
                          output::CellPadding::Characters};
  listing.rows.reserve(runs.size());
  for (const records::Run& run : runs) {
    listing.rows.push_back(
        {run.run_id, run.name, actor_text(run), exit_code_text(run), run.started_at, ended_text(run)});
  }
  return listing;
}

}  // namespace

std::string actor_text(const records::Run& run) {
  return run.actor_name && !run.actor_name->empty() ? *run.actor_name : "-";
}

std::string exit_code_text(const records::Run& run) {
  return run.exit_code ? std::to_string(*run.exit_code) : "-";
}

std::string ended_text(const records::Run& run) { return run.ended_at ? *run.ended_at : "-"; }

bool failed(const records::Run& run) { return run.exit_code && *run.exit_code != 0; }

std::string runs_plain(const std::vector<records::Run>& runs) { return output::format_plain(runs_listing(runs)); }

std::string runs_table(const std::vector<records::Run>& runs, bool color) {
  const std::string table = output::format_table(runs_listing(runs));
  if (!color) return table;
  // The header line, then exactly one line per run: cells never hold a line feed.
  std::string out;
  std::size_t start = 0;
  for (std::size_t row = 0; start < table.size(); ++row) {
    const std::size_t end = table.find('\n', start);
    const std::string_view line(table.data() + start, end - start);
    if (row > 0 && failed(runs[row - 1])) {
      out.append(output::style::kRed).append(line).append(output::style::kReset).append("\n");
    } else {
      out.append(line).append("\n");
    }
    start = end + 1;
  }
  return out;
}

}  // namespace brv::commands::workers::runs
