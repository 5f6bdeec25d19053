#include "commands/datasources/json_page_spool.h"

#include <string_view>

#include "json/text_writer.h"
#include "output/json_print.h"
#include "records/record_writer.h"

namespace brv::commands::datasources {

Status JsonPageSpool::add(const json::Tape& tape, json::Tape::Index page) {
  text_.clear();
  if (count_ > 0) text_ += ',';
  const std::size_t opened = text_.size();
  std::size_t skipped = 0;  // the opening's length (no C1 control in it)
  {
    // Opened as the document opens, so the page comes out indented as an
    // element of "results"; the opening itself is left out.
    json::TextWriter writer(text_, json::Style::Pretty);
    writer.begin_object();
    writer.key("results");
    writer.begin_array();
    skipped = text_.size() - opened;
    tape.write(writer, page);
    if (writer.failed()) return records::serialize_error("Failed to serialize query results", writer.error());
  }
  if (terminal_) json::escape_c1_controls(text_);
  ++count_;
  BRV_TRY_STATUS(spool_.append(std::string_view(text_).substr(0, opened)));
  return spool_.append(std::string_view(text_).substr(opened + skipped));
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
  if (written && count_ > 0) written = spool_.read_back([&out](std::string_view piece) { return out.write(piece); });
  if (written) written = out.write(count_ > 0 ? "\n  ]\n}\n" : "]\n}\n");
  if (written) written = out.flush();
  if (!written) return CliError::io(std::string(output::kWriteJsonOutputFailed), std::move(written).error());
  return {};
}

}  // namespace brv::commands::datasources
