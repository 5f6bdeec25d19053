#pragma once

// Writing records, lists, maps and values described by field tables as JSON.
//
//   Result<std::string> text = records::to_pretty(worker);        // --json output, files
//   Result<std::string> body = records::to_compact(request);      // request bodies
//   Status s = records::write_pretty_to(stdout, query);           // piece by piece on a stream
//   Result<nlohmann::json> v = records::to_value(binding);        // see records/record_value.h
//
// T is any type a field table can hold: a declared record, std::vector of
// records (the record list writers), std::map<std::string, T>, std::string,
// nlohmann::json, ... Records write their members in declaration order and
// follow each field's write rule; maps are written in ascending key order.
// A failure (a path that is not valid UTF-8, a failed write on a stream)
// returns the error; text written to a string is then dropped.

#include <cstdio>
#include <string>

#include "error/result.h"
#include "json/text_writer.h"
#include "records/field_table.h"

namespace brv::json {
class Emitter;
}

namespace brv::records {

// The generic writer: one value of type `type` at `value`, at the emitter's
// current position.
Status write_value(json::Emitter& out, const TypeDesc& type, const void* value);
// One record as a complete object.
Status write_record(json::Emitter& out, const RecordDesc& desc, const void* record);
// The record's members only, into an object the caller has opened and will
// close (for outputs that put members of their own before or after).
Status write_members(json::Emitter& out, const RecordDesc& desc, const void* record);

Result<std::string> to_text(json::Style style, const TypeDesc& type, const void* value);
Status write_to(std::FILE* stream, json::Style style, const TypeDesc& type, const void* value);

template <class T>
Status write(json::Emitter& out, const T& value) {
  return write_value(out, kType<T>, &value);
}

template <class T>
Result<std::string> to_pretty(const T& value) {
  return to_text(json::Style::Pretty, kType<T>, &value);
}

template <class T>
Result<std::string> to_compact(const T& value) {
  return to_text(json::Style::Compact, kType<T>, &value);
}

// The length of the compact text of `value`, counted without building it.
Result<std::size_t> compact_length(const TypeDesc& type, const void* value);
template <class T>
Result<std::size_t> compact_length(const T& value) {
  return compact_length(kType<T>, &value);
}

template <class T>
Status write_pretty_to(std::FILE* stream, const T& value) {
  return write_to(stream, json::Style::Pretty, kType<T>, &value);
}

// "<context>" as a JSON error whose cause is a writer's error; the form in
// which callers report a failed serialization ("Failed to serialize ...").
CliError serialize_error(std::string context, const CliError& cause);

}  // namespace brv::records
