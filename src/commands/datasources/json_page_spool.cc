#include "commands/datasources/json_page_spool.h"

#include <unistd.h>

#include <cerrno>
#include <string_view>

#include <nlohmann/json.hpp>

#include "config/env.h"
#include "json/text_writer.h"
#include "output/json_print.h"
#include "platform/anonymous_file.h"
#include "records/record_writer.h"

namespace brv::commands::datasources {

Status JsonPageSpool::add(const nlohmann::json& page) {
  if (!file_.valid()) {
    platform::AnonymousFile created = platform::create_anonymous_file(config::temp_directory(ctx_.env()));
    if (!created.ok()) return CliError::io("Failed to create a temporary file", created.error.source());
    file_ = std::move(created.fd);
  }
  std::string text;
  {
    json::TextWriter writer(text, json::Style::Pretty);
    writer.begin_object();
    writer.key("results");
    writer.begin_array();
    const std::size_t opened = text.size();
    Status written = records::write_value(writer, records::kType<nlohmann::json>, &page);
    if (!written) return records::serialize_error("Failed to serialize query results", written.error());
    text.erase(0, opened);
  }
  if (count_ > 0) text.insert(0, ",");
  if (terminal_) json::escape_c1_controls(text);
  ++count_;
  if (auto failure = platform::write_all(file_.get(), text)) return CliError::io("Failed to write a temporary file", failure);
  return {};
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
  error::SourcePtr failure = out.write(head);
  if (!failure && count_ > 0) failure = copy_out(out);
  if (!failure) failure = out.write(count_ > 0 ? "\n  ]\n}\n" : "]\n}\n");
  if (!failure) failure = out.flush();
  if (failure) return CliError::io(std::string(output::kWriteJsonOutputFailed), std::move(failure));
  return {};
}

error::SourcePtr JsonPageSpool::copy_out(output::StdoutLock& out) const {
  std::string buffer(64 * 1024, '\0');
  for (off_t offset = 0;;) {
    const ssize_t got = ::pread(file_.get(), buffer.data(), buffer.size(), offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return error::ErrorSource::from_errno(errno);
    if (got == 0) return nullptr;
    if (auto failure = out.write(std::string_view(buffer.data(), static_cast<std::size_t>(got)))) return failure;
    offset += got;
  }
}

}  // namespace brv::commands::datasources
