#pragma once

#include "output/output_env.h"

namespace brv::output {

// How a command prints its result on standard output.
enum class OutputMode {
  Table,  // for a person at a terminal: label lines, tables with upper-case headers
  Plain,  // tab-separated cells without headers, one record per line, for scripts
  Json,   // one pretty JSON document
};

// The mode chosen by a command's --json and --plain flags: Json when `json`
// is set (whatever `plain` says), else Plain when `plain` is set, else Table
// when standard output is a terminal (per `env`) and Plain when it is not.
// Commands ask their context (Context::output_mode).
OutputMode output_mode_from_flags(bool json, bool plain, const OutputEnv& env);

}  // namespace brv::output
