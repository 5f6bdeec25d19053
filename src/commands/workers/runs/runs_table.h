#pragma once

// How `brv workers runs list` shows a page of runs outside JSON.

#include <string>
#include <vector>

#include "records/workers/run.h"

namespace brv::commands::workers::runs {

// The display texts of a run: "-" for an absent or empty actor, the exit
// code in decimal or "-", the end time as sent (empty stays empty) or "-".
std::string actor_text(const records::Run& run);
std::string exit_code_text(const records::Run& run);
std::string ended_text(const records::Run& run);

// A run whose exit code is present and not 0.
bool failed(const records::Run& run);

// One tab-separated line per run: ID, name, actor, exit code, started, ended.
std::string runs_plain(const std::vector<records::Run>& runs);

// The header line and one line per run, columns padded and separated by two
// spaces, the end time last and unpadded. With `color`, the line of each
// failed run is red from its first column to its last.
std::string runs_table(const std::vector<records::Run>& runs, bool color);

}  // namespace brv::commands::workers::runs
