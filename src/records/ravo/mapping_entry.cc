/*
 * Reads a mapping value by capturing it whole, then taking a string as the plain form or an object
 * through MappingEntryDetailed's field table.
 */
#include "records/ravo/mapping_entry.h"

#include <utility>

#include "json/read_content.h"
#include "records/field_table.h"
#include "records/record_reader.h"

namespace brv::records {

BRV_DEFINE_RECORD(MappingEntryDetailed,
    field<&Self::source>("source"),
    field<&Self::format>("format"));

json::ReadStatus read_mapping_entry(json::Reader& reader, MappingEntry& out) {
  json::Content content;
  BRV_TRY_STATUS(json::read_content(reader, content));
  if (content.kind == json::Content::Kind::String) {
    // A plain string never carries a format.
    out = MappingEntry{std::move(content.string), std::nullopt};
    return {};
  }
  // The generic reader also takes a record's array form; this entry has none.
  MappingEntryDetailed detailed;
  // Checking the kind first keeps arrays and scalars out, and any failure of the detailed read
  // becomes the one mismatch error; the value is already consumed, so the error points past it.
  if (content.kind != json::Content::Kind::Object ||
      !read_from_content(content, kType<MappingEntryDetailed>, &detailed, TreeMode::SetAside)) {
    return reader.error(kMappingEntryMismatch);
  }
  out = MappingEntry{std::move(detailed.source), std::move(detailed.format)};
  return {};
}

}  // namespace brv::records
