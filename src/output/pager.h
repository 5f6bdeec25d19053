#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "error/io_result.h"
#include "output/output_env.h"
#include "output/stdout_lock.h"

namespace brv::output {

// Shows `text` through the user's pager (PAGER split at white space, else
// "less"; "less" gets "-R" unless an argument holds an "R") and returns once
// it exits. `out` is the run's standard output: what it holds is flushed
// before the pager starts, and with no usable pager the text goes there
// unchanged, a failed write being the error returned. A pager that quits
// before it has read the whole text is no failure.
IoStatus spawn_pager(std::string_view text, const OutputEnv& env, StdoutLock& out);

// The pager command line for the PAGER value (nullopt: unset or not valid
// UTF-8). Empty when the value is blank: no pager.
std::vector<std::string> pager_command(const std::optional<std::string>& pager_value);

// Writes ESC "[?25h" on standard error so a hidden cursor shows again.
void show_cursor_stderr();

}  // namespace brv::output
