/*
 * Walks a value through its type descriptor and drives a json::Emitter with it, so one walk serves
 * every output: to_text fills a string, compact_length counts characters, write_to streams to a
 * FILE* and to_value fills a ValueBuilder. write_value chooses by kind and recurses through
 * optionals, lists, maps, tagged variants and records, while write_record and write_members
 * produce record objects. Failures come either as a Status from a nested call or as the emitter's
 * failed state, which stopped turns into a Status after each composite step.
 */
#include "records/record_writer.h"

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "error/error_source.h"
#include "json/emitter.h"
#include "json/value_builder.h"
#include "records/record_value.h"
#include "text/utf8.h"

namespace brv::records {

namespace {

// Converts the emitter's failed state into a Status, so an output failure is reported even when
// every nested call returned success.
Status stopped(json::Emitter& out) {
  if (out.failed()) return out.error();
  return {};
}

// Shared with write_entry through the void* context of for_each: the emitter, the element
// descriptor and the first value error, which ends the walk.
struct MapVisit {
  json::Emitter* out;
  const TypeDesc* element;
  Status status;
};

// Returning false stops for_each, so the first error from a value or from the emitter ends the map
// and the value's error stays in visit->status.
bool write_entry(void* context, std::string_view key, const void* value) {
  auto* visit = static_cast<MapVisit*>(context);
  visit->out->key(key);
  visit->status = write_value(*visit->out, *visit->element, value);
  return visit->status.ok() && !visit->out->failed();
}

Status write_map(json::Emitter& out, const TypeDesc& type, const void* value) {
  out.begin_object();
  MapVisit visit{&out, type.element, {}};
  // Map types that already visit keys in order are written straight from the walk.
  if (type.map->sorted) {
    type.map->for_each(value, &visit, &write_entry);
  } else {
    // Hash maps have no order of their own; write them sorted so the text is
    // the same from one run to the next.
    std::vector<std::pair<std::string_view, const void*>> entries;
    entries.reserve(type.map->size(value));
    type.map->for_each(value, &entries, [](void* context, std::string_view key, const void* v) {
      static_cast<std::vector<std::pair<std::string_view, const void*>>*>(context)->emplace_back(key, v);
      return true;
    });
    // string_view compares bytes, so the keys "b", "a" and "B" are written as B, a, b.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // Stops at the first failing entry, the same way the sorted walk stops.
    for (const auto& [key, v] : entries) {
      if (!write_entry(&visit, key, v)) break;
    }
  }
  // A value error is reported ahead of an emitter error, and in neither case is the object closed.
  if (!visit.status) return visit.status;
  BRV_TRY_STATUS(stopped(out));
  out.end_object();
  return stopped(out);
}

}  // namespace

// Scalar cases emit one token and reach the final stopped check; composite cases return their own
// status, which already includes that check.
Status write_value(json::Emitter& out, const TypeDesc& type, const void* value) {
  switch (type.kind) {
    case Kind::String:
      out.string(*static_cast<const std::string*>(value));
      break;
    case Kind::Bool:
      out.boolean(*static_cast<const bool*>(value));
      break;
    case Kind::Int:
      // Separate calls keep a uint64 above INT64_MAX, such as 18446744073709551615, from being
      // written as a negative number.
      if (type.is_signed) {
        out.signed_int(get_signed(type, value));
      } else {
        out.unsigned_int(get_unsigned(type, value));
      }
      break;
    case Kind::Float:
      out.floating(*static_cast<const double*>(value));
      break;
    case Kind::Json:
      out.value(*static_cast<const nlohmann::json*>(value));
      break;
    case Kind::Path: {
      const std::string& text = static_cast<const std::filesystem::path*>(value)->native();
      // Only native bytes that are valid UTF-8 are written; otherwise this returns an error with
      // no cause and emits nothing for the path.
      if (!text::is_valid_utf8(text)) return CliError::json("path contains invalid UTF-8 characters", nullptr);
      out.string(text);
      break;
    }
    case Kind::Enum:
      // Enumerations are written as their table text, not as numbers.
      out.string(type.enumeration().text(type.enum_get(value)));
      break;
    case Kind::Record:
      return write_record(out, type.record(), value);
    case Kind::Tagged: {
      // The variant's record carries its tag as a tag member.
      const TaggedDesc& tagged = type.tagged();
      // Only the active alternative is written, as an object of that alternative's record.
      return write_record(out, tagged.variants[tagged.index(value)].record(), tagged.get(value));
    }
    case Kind::Optional:
      // An absent optional that reaches this point becomes null; members whose write rule omits
      // them are skipped earlier by is_written.
      if (!type.optional->has_value(value)) {
        out.null();
        break;
      }
      return write_value(out, *type.element, type.optional->value(value));
    case Kind::List: {
      out.begin_array();
      std::size_t size = type.list->size(value);
      for (std::size_t i = 0; i < size; ++i) {
        // An element error returns at once and leaves the array open; to_text then drops the
        // partial text.
        BRV_TRY_STATUS(write_value(out, *type.element, type.list->at(value, i)));
      }
      out.end_array();
      break;
    }
    case Kind::Map:
      return write_map(out, type, value);
  }
  return stopped(out);
}

Status write_members(json::Emitter& out, const RecordDesc& desc, const void* record) {
  // Fields are written in declaration order, and only those whose write rule lets them through.
  for (const Field& f : desc.fields) {
    if (!f.is_written(record)) continue;
    out.key(f.name);
    if (f.is_tag()) {
      // Tag fields write their fixed tag text instead of a stored value, which is how a tagged
      // variant's object names its alternative.
      out.string(f.tag);
      continue;
    }
    BRV_TRY_STATUS(write_value(out, *f.type, f.get(record)));
  }
  return stopped(out);
}

Status write_record(json::Emitter& out, const RecordDesc& desc, const void* record) {
  out.begin_object();
  BRV_TRY_STATUS(write_members(out, desc, record));
  out.end_object();
  return stopped(out);
}

Result<std::string> to_text(json::Style style, const TypeDesc& type, const void* value) {
  std::string text;
  json::TextWriter writer(text, style);
  BRV_TRY_STATUS(write_value(writer, type, value));
  // The text is returned only once the whole walk has succeeded.
  return text;
}

Result<std::size_t> compact_length(const TypeDesc& type, const void* value) {
  std::size_t length = 0;
  // The same walk with a writer that only counts, so the result equals the size of to_compact's
  // text.
  json::TextWriter writer(length, json::Style::Compact);
  BRV_TRY_STATUS(write_value(writer, type, value));
  return length;
}

Status write_to(std::FILE* stream, json::Style style, const TypeDesc& type, const void* value) {
  json::TextWriter writer(stream, style);
  BRV_TRY_STATUS(write_value(writer, type, value));
  // The flush comes before the last check so that its outcome is part of the returned status.
  writer.flush();
  return stopped(writer);
}

Result<nlohmann::json> to_value(const TypeDesc& type, const void* value) {
  json::ValueBuilder builder;
  BRV_TRY_STATUS(write_value(builder, type, value));
  return builder.take();
}

// Only the cause's message is kept, as a new source under `context`.
CliError serialize_error(std::string context, const CliError& cause) {
  return CliError::json(std::move(context), error::ErrorSource::make(cause.message()));
}

}  // namespace brv::records
