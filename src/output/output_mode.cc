/*
 * Json wins over plain; with neither flag set, the terminal check on standard output picks Table
 * or Plain.
 */
#include "output/output_mode.h"

namespace brv::output {

OutputMode output_mode_from_flags(bool json, bool plain, const OutputEnv& env) {
  if (json) return OutputMode::Json;
  if (plain) return OutputMode::Plain;
  return env.is_terminal(StdStream::Out) ? OutputMode::Table : OutputMode::Plain;
}

}  // namespace brv::output
