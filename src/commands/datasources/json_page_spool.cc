#include "commands/datasources/json_page_spool.h"

#include <string_view>

#include "json/text_writer.h"
#include "output/json_print.h"

namespace brv::commands::datasources {

Status JsonPageSpool::add(const json::Tape& tape, json::Tape::Index page) {
  // Each page an element of "results": on a line of its own, two levels in.
  text_.assign(count_ > 0 ? ",\n    " : "\n    ");
  tape.append_pretty(text_, page, 2);
  if (terminal_) json::escape_c1_controls(text_);
  ++count_;
  return spool_.append(text_);
}

Status JsonPageSpool::print(output::StdoutLock& out, bool more, const std::optional<std::string>& next_cursor) const {
  std::string head;
  {
    json::TextWriter writer(head, json::Style::Pretty);
    writer.begin_object();
    writer.key("has_more");
    writer.boolean(more);
    writer.key("next_cursor");
    if (next_cursor) {
      writer.string(*next_cursor);
    } else {
      writer.null();
    }
    writer.key("results");
    writer.begin_array();
  }
  if (terminal_) json::escape_c1_controls(head);
  IoStatus written = out.write(head);
  if (written && count_ > 0) written = spool_.write_to(out);
  if (written) written = out.write(count_ > 0 ? "\n  ]\n}\n" : "]\n}\n");
  if (written) written = out.flush();
  if (!written) return CliError::io(std::string(output::kWriteJsonOutputFailed), std::move(written).error());
  return {};
}

}  // namespace brv::commands::datasources
