/*
 * Filters the worker list and a worker's runs by name. Results are indices or pointers rather than
 * copies, so a selection indexes the kept results and still reaches the loaded data.
 */
#include "workers_ui/app/filters.h"

#include "unicode/lower_case.h"

namespace brv::workers_ui::app {
namespace {

// The lower-cased filter, or none when everything passes.
std::optional<std::string> needle(const std::optional<std::string>& filter) {
  // An empty filter counts as none, so an empty filter keeps every item without lower-casing a
  // single name.
  if (!filter || filter->empty()) return std::nullopt;
  return unicode::to_lower_full(*filter);
}

bool passes(const std::string& name, const std::string& lower_needle) {
  // Each name is lower-cased on every call; e.g. needle "ab" keeps "LAB-1", whose lower form
  // "lab-1" contains it.
  return unicode::to_lower_full(name).find(lower_needle) != std::string::npos;
}

}  // namespace

std::vector<std::size_t> filter_worker_rows(const std::vector<WorkerRow>& rows,
                                            const std::optional<std::string>& filter) {
  const std::optional<std::string> lower = needle(filter);
  std::vector<std::size_t> kept;
  kept.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!lower || passes(rows[i].worker.name, *lower)) kept.push_back(i);
  }
  return kept;
}

std::vector<const records::Run*> filter_runs(const std::vector<records::Run>* runs,
                                             const std::optional<std::string>& filter) {
  std::vector<const records::Run*> kept;
  if (runs == nullptr) return kept;
  const std::optional<std::string> lower = needle(filter);
  kept.reserve(runs->size());
  for (const records::Run& run : *runs) {
    // The pointers refer into *runs, so they are valid only while that vector is unchanged.
    if (!lower || passes(run.name, *lower)) kept.push_back(&run);
  }
  return kept;
}

void clear_list_filter(std::optional<std::string>& filter, bool& editing) {
  filter.reset();
  editing = false;
}

}  // namespace brv::workers_ui::app
