#pragma once

// Reading records, enumerations and tagged enumerations from JSON through
// their field tables (records/field_table.h).
//
//   auto r = records::read_bytes<PowershellCompletionPayload>(body);   // raw bytes
//   auto r = records::read_text<WorkersLocalConfig>(file_text);        // known UTF-8
//   auto r = records::from_value<TriggerResult>(json_value);           // parsed value
//   if (!r) return CliError::json("Failed to parse ...", r.error().to_source());
//
// Any type with a descriptor works: records, enums, tagged enums (a
// std::variant declared with BRV_DECLARE_TAGGED), strings, integers, lists,
// maps, optionals and nlohmann::json.
//
// Three reading modes, with their own texts for an array holding more
// elements than the record has fields:
//   - JSON text: "trailing characters", every error with its position;
//   - content set aside while reading (tagged enumeration bodies):
//     "invalid length {n}, expected {k} elements in sequence", no position;
//   - an already parsed value: "invalid length {n}, expected fewer elements
//     in array", no position.
// Enumeration values read from text accept a string or {"name": null} and
// fail with "expected value" for other kinds; read from a tree they fail
// naming "string or map" or "map with a single key".

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "json/read_error.h"
#include "json/reader.h"
#include "records/field_table.h"

namespace brv::json {
struct Content;
}  // namespace brv::json

namespace brv::records {

enum class TreeMode { SetAside, Value };

// Reads the next value from `reader` into `out`, an object of `type`.
json::ReadStatus read_from_reader(json::Reader& reader, const TypeDesc& type, void* out);
// Reads `content` into `out`.
json::ReadStatus read_from_content(const json::Content& content, const TypeDesc& type, void* out,
                                   TreeMode mode);
// Reads a whole text: one value, then only whitespace.
json::ReadStatus read_document(std::string_view text, json::Input input, const TypeDesc& type, void* out);
// Reads an already parsed value.
json::ReadStatus read_from_value(const nlohmann::json& value, const TypeDesc& type, void* out);

template <class T>
json::ReadResult<T> read_json(std::string_view text, json::Input input) {
  T out{};
  json::ReadStatus status = read_document(text, input, kType<T>, &out);
  if (!status) return std::move(status).error();
  return out;
}

// Raw bytes (response bodies, cache files): strings are checked for UTF-8.
template <class T>
json::ReadResult<T> read_bytes(std::string_view bytes) {
  return read_json<T>(bytes, json::Input::Bytes);
}

// Text already known to be UTF-8 (configuration, project and state files).
template <class T>
json::ReadResult<T> read_text(std::string_view text) {
  return read_json<T>(text, json::Input::Text);
}

template <class T>
json::ReadResult<T> from_value(const nlohmann::json& value) {
  T out{};
  json::ReadStatus status = read_from_value(value, kType<T>, &out);
  if (!status) return std::move(status).error();
  return out;
}

// The message of a failed enumeration lookup: "unknown variant `{}`, expected {}".
std::string unknown_variant_message(const EnumDesc& desc, std::string_view text);

}  // namespace brv::records
