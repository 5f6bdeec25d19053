#pragma once

#include <mutex>

namespace brv::output {

// The one lock that every writer of standard error (status lines, the error
// renderer, the spinner's ticker, prompts, the verbose trace) holds while it
// writes, so lines from different threads never interleave.
std::mutex& stderr_mutex();

}  // namespace brv::output
