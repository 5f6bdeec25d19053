#pragma once

// The file text of the configuration records: read through their field
// tables, written as pretty JSON without a final line feed.

#include <string>
#include <string_view>

#include "error/result.h"
#include "records/record_reader.h"
#include "records/record_writer.h"

namespace brv::config {

// The pretty JSON text of `record`; a failure is the JSON error
// `serialize_message` with the writer's error as cause.
template <class T>
Result<std::string> record_to_text(const T& record, std::string serialize_message) {
  auto text = records::to_pretty(record);
  if (!text) return records::serialize_error(std::move(serialize_message), text.error());
  return std::move(text).value();
}

// Reads `text` (already checked to be UTF-8) as a T; a failure is the JSON
// error `parse_message` with the reader's message and position as cause.
template <class T>
Result<T> record_from_text(std::string_view text, std::string parse_message) {
  auto record = records::read_text<T>(text);
  if (!record) return CliError::json(std::move(parse_message), record.error().to_source());
  return std::move(record).value();
}

}  // namespace brv::config
