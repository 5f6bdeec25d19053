#pragma once

#include <map>
#include <mutex>
#include <string>

namespace brv::output::detail {

// The process-wide record of hyperlinks that print_url produced for a
// colourless standard error: the whole escape text → pending pass-throughs.
// Lock order: this mutex first, then the lock of standard error.
struct HyperlinkRegistry {
  std::mutex mutex;
  std::map<std::string, std::size_t, std::less<>> counts;
};

HyperlinkRegistry& registered_hyperlinks();

}  // namespace brv::output::detail
