#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "commands/context.h"
#include "commands/datasources/page_spool.h"
#include "error/result.h"
#include "json/tape.h"
#include "output/stdout_lock.h"

namespace brv::commands::datasources {

// The pretty JSON of the query's answer, set aside page by page as the
// pages arrive, so that memory does not grow with the page count: each page
// as the element of "results" it will be, indented and separated as the
// whole document would have it. The document's head ("has_more" and
// "next_cursor" come before "results") is known only at the end, when the
// pages set aside are copied out behind it. With `terminal`, C1 controls in
// strings are escaped as the JSON printers do for a terminal.
class JsonPageSpool {
public:
  JsonPageSpool(const Context& ctx, bool terminal) : spool_(ctx), terminal_(terminal) {}

  // Adds the page at `page` of `tape`.
  Status add(const json::Tape& tape, json::Tape::Index page);
  // The same in two steps, so that pages can be rendered on several threads
  // and added in order: render() appends the text of the page at `page` to
  // `out` (it changes nothing here), add_rendered() adds `pages` pages
  // rendered one after another into `text`.
  void render(const json::Tape& tape, json::Tape::Index page, std::string& out) const;
  Status add_rendered(std::string_view text, std::size_t pages);
  // Writes the whole document and its line feed, then flushes; a failure is
  // the I/O error "Failed to write JSON output".
  Status print(output::StdoutLock& out, bool more, const std::optional<std::string>& next_cursor) const;

private:
  PageSpool spool_;
  bool terminal_;
  std::size_t count_ = 0;
  std::string text_;  // the page being added
};

}  // namespace brv::commands::datasources
