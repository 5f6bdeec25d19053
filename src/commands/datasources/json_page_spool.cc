/*
 * Renders each query page as pretty JSON into a spool as it arrives, keeping only the count of
 * pages added. print() then writes the head, copies the spooled pages behind it and closes the
 * array and the object.
 */
#include "commands/datasources/json_page_spool.h"

#include <string_view>

#include "json/text_writer.h"
#include "output/json_print.h"

namespace brv::commands::datasources {

// Reuses text_ as a scratch buffer, so each added page does not allocate a fresh string.
Status JsonPageSpool::add(const json::Tape& tape, json::Tape::Index page) {
  text_.clear();
  render(tape, page, text_);
  return add_rendered(text_, 1);
}

void JsonPageSpool::render(const json::Tape& tape, json::Tape::Index page, std::string& out) const {
  // Each page an element of "results": on a line of its own, two levels in,
  // after the comma that ends the one before (the first page has none).
  out += ",\n    ";
  tape.append_pretty(out, page, 2);
}

Status JsonPageSpool::add_rendered(std::string_view text, std::size_t pages) {
  if (pages == 0) return {};
  // Only the very first page drops its comma; the newline and indent stay. A batch of several
  // pages loses only its first comma.
  if (count_ == 0) text.remove_prefix(1);  // the comma
  count_ += pages;
  if (!terminal_) return spool_.append(text);
  std::string escaped(text);
  json::escape_c1_controls(escaped);
  return spool_.append(escaped);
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
  // An empty results array closes on the same line as "[" (giving "[]"), while a filled one closes
  // on a new, indented line.
  if (written) written = out.write(count_ > 0 ? "\n  ]\n}\n" : "]\n}\n");
  if (written) written = out.flush();
  if (!written) return CliError::io(std::string(output::kWriteJsonOutputFailed), std::move(written).error());
  return {};
}

}  // namespace brv::commands::datasources
