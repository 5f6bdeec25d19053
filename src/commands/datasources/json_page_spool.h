#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "commands/context.h"
#include "error/result.h"
#include "output/stdout_lock.h"
#include "platform/unique_fd.h"

namespace brv::commands::datasources {

// The pretty JSON of the query's answer, written page by page into a file
// without a name as the pages arrive, so that memory does not grow with the
// page count: each page as the element of "results" it will be, indented
// and separated as the whole document would have it. The document's head
// ("has_more" and "next_cursor" come before "results") is known only at the
// end, when the spooled pages are copied out behind it. With `terminal`,
// C1 controls in strings are escaped as the JSON printers do for a terminal.
class JsonPageSpool {
public:
  JsonPageSpool(const Context& ctx, bool terminal) : ctx_(ctx), terminal_(terminal) {}

  // Adds the next page (the file is made on the first).
  Status add(const nlohmann::json& page);
  // Writes the whole document and its line feed, then flushes; a failure is
  // the I/O error "Failed to write JSON output".
  Status print(output::StdoutLock& out, bool more, const std::optional<std::string>& next_cursor) const;

private:
  error::SourcePtr copy_out(output::StdoutLock& out) const;

  const Context& ctx_;
  bool terminal_;
  platform::UniqueFd file_;
  std::size_t count_ = 0;
};

}  // namespace brv::commands::datasources
