#pragma once

// One value of the rows-import mapping file: the CSV header that feeds a
// destination column, either as a plain JSON string or in the detailed form
// {"source": <header>, "format": <strftime format or null>} that adds the
// format of a date or timestamp column's cells.

#include <optional>
#include <string>

#include "json/read_error.h"
#include "json/reader.h"
#include "records/record_fwd.h"

namespace brv::records {

struct MappingEntry {
  std::string source;                 // the CSV header text
  std::optional<std::string> format;  // only from the detailed form

  bool operator==(const MappingEntry&) const = default;
};

// The detailed form as its own record: "source" required, "format" optional
// (null counts as absent), other members skipped, a repeated one refused.
struct MappingEntryDetailed {
  std::string source;
  std::optional<std::string> format;
};
BRV_DECLARE_RECORD(MappingEntryDetailed);

// The failure of a value that is neither form.
inline constexpr std::string_view kMappingEntryMismatch =
    "data did not match any variant of untagged enum MappingEntry";

// Reads the next value of `reader` as a MappingEntry: a string is the plain
// form; anything else must read as the detailed object (an array never
// does). A value of neither form fails with kMappingEntryMismatch at the
// position just after the value.
json::ReadStatus read_mapping_entry(json::Reader& reader, MappingEntry& out);

}  // namespace brv::records
