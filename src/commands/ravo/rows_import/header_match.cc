/*
 * Decides which CSV header feeds each active destination column. map_csv_headers first checks that
 * every mapping destination is an active column and that exactly one active unique constraint
 * exists, and it normalises every header once. It then walks the active columns in schema order. A
 * mapped column takes the header equal to the mapping's source text, and any other column tries an
 * exact name or title match and then a normalised one. One used-flag per header stops two columns
 * from sharing a header. Last, every key column must be fed and, unless ignore_unmapped is set,
 * every header must be used.
 */
#include "commands/ravo/rows_import/header_match.h"

#include <algorithm>
#include <set>

#include <fmt/format.h>
#include <unicode/utf16.h>

#include "text/utf8.h"
#include "unicode/icu_library.h"

namespace brv::commands::ravo::rows_import {
namespace {

const unicode::IcuLibrary& icu() { return unicode::icu_library(); }

using records::ColumnType;
using records::SchemaColumn;
using records::SchemaObjectStatus;

// Alphabetic is ICU's binary property. The three general categories add decimal digits, letter
// numbers and other numbers.
bool is_alphanumeric(UChar32 c) {
  if (icu().has_binary_property(c, UCHAR_ALPHABETIC)) return true;
  const std::int8_t category = icu().char_type(c);
  return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER || category == U_OTHER_NUMBER;
}

// Appends the full lower-case mapping of `c`, taken alone (no context).
void append_lower(UChar32 c, std::string& out) {
  // Two UTF-16 units hold any code point, and the 16-unit buffer takes its lower-case form. If the
  // ICU call fails, nothing is appended and the character is dropped from the name.
  UChar source[2];
  std::int32_t source_length = 0;
  U16_APPEND_UNSAFE(source, source_length, c);
  UChar lower[16];
  UErrorCode status = U_ZERO_ERROR;
  // An empty locale string selects ICU's root rules, so the mapping does not depend on the user's
  // locale.
  const std::int32_t lower_length = icu().str_to_lower(lower, 16, source, source_length, "", &status);
  if (U_FAILURE(status)) return;
  for (std::int32_t i = 0; i < lower_length;) {
    UChar32 d;
    U16_NEXT(lower, i, lower_length, d);
    text::append_utf8(out, static_cast<char32_t>(d));
  }
}

bool takes_format(ColumnType type) {
  return type == ColumnType::Date || type == ColumnType::Timestamp || type == ColumnType::ArrayDate ||
         type == ColumnType::ArrayTimestamp;
}

// The positions of the headers for which `matches` holds.
template <class Match>
std::vector<std::size_t> find_headers(const std::vector<std::string>& headers, Match matches) {
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < headers.size(); ++i) {
    if (matches(i)) found.push_back(i);
  }
  return found;
}

// The header matched automatically to `column`, none, or the ambiguity error.
Result<std::optional<std::size_t>> match_automatically(const SchemaColumn& column,
                                                       const std::vector<std::string>& headers,
                                                       const std::vector<std::string>& normalized_headers) {
  // Normalised comparison runs only when no header matches exactly, so an exact header wins over
  // others that normalise to the same text.
  std::vector<std::size_t> found =
      find_headers(headers, [&](std::size_t i) { return headers[i] == column.name || headers[i] == column.title; });
  if (found.empty()) {
    const std::string name = normalize_header_name(column.name);
    const std::string title = normalize_header_name(column.title);
    found = find_headers(headers, [&](std::size_t i) {
      return normalized_headers[i] == name || normalized_headers[i] == title;
    });
  }
  // Two matches at the same stage fail the import instead of picking one.
  if (found.size() > 1) {
    return error::api_error(fmt::format("More than one CSV header matches destination column {}.", column.name));
  }
  if (found.empty()) return std::optional<std::size_t>();
  return std::optional<std::size_t>(found.front());
}

// The header named by a mapping entry.
Result<std::size_t> match_mapped(const std::string& header, const std::vector<std::string>& headers) {
  const std::vector<std::size_t> found = find_headers(headers, [&](std::size_t i) { return headers[i] == header; });
  if (found.empty()) return error::api_error(fmt::format("Mapping refers to missing CSV header {}.", header));
  // A mapped header that occurs twice is a plain message error, unlike the API errors around it.
  if (found.size() > 1) return CliError::message(fmt::format("CSV header {} appears more than once.", header));
  return found.front();
}

}  // namespace

std::string normalize_header_name(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    // Bytes that are not valid UTF-8 are skipped, and advancing by at least one byte keeps the
    // loop moving when the decoder reports length 0.
    const text::Utf8Sequence sequence = text::decode_utf8(text.substr(i));
    i += std::max<std::size_t>(sequence.length, 1);
    if (sequence.status != text::Utf8Status::Ok) continue;
    const auto c = static_cast<UChar32>(sequence.code_point);
    if (!is_alphanumeric(c)) continue;
    // ASCII is lower-cased directly; only other code points go through ICU.
    if (c < 0x80) {
      out.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    } else {
      append_lower(c, out);
    }
  }
  return out;
}

Result<std::vector<MappedColumn>> map_csv_headers(const records::TableSchemaResponse& schema,
                                                  const std::vector<std::string>& headers,
                                                  const ImportMapping& mapping, bool ignore_unmapped) {
  std::vector<const SchemaColumn*> active;
  std::set<std::string_view> active_names;
  for (const SchemaColumn& column : schema.columns) {
    // Inactive columns are neither matched nor accepted as mapping destinations.
    if (column.status != SchemaObjectStatus::Active) continue;
    active.push_back(&column);
    active_names.insert(column.name);
  }
  for (const auto& [destination, entry] : mapping) {
    if (!active_names.contains(destination)) {
      return error::api_error(fmt::format("Mapping refers to unknown destination column {}.", destination));
    }
  }

  std::vector<const records::UniqueConstraint*> constraints;
  for (const records::UniqueConstraint& constraint : schema.unique_constraints) {
    if (constraint.status == SchemaObjectStatus::Active) constraints.push_back(&constraint);
  }
  // No active constraint and two or more both fail, because the key columns come from this single
  // constraint.
  if (constraints.size() != 1) {
    return error::api_error(
        fmt::format("Import requires exactly one active unique constraint; found {}.", constraints.size()));
  }
  const std::vector<std::string>& key_ids = constraints.front()->column_ids;

  std::vector<std::string> normalized_headers;
  normalized_headers.reserve(headers.size());
  for (const std::string& header : headers) normalized_headers.push_back(normalize_header_name(header));

  std::vector<bool> used(headers.size(), false);
  std::vector<MappedColumn> mapped;
  for (const SchemaColumn* column : active) {
    MappedColumn out;
    out.column = column;
    if (auto entry = mapping.find(column->name); entry != mapping.end()) {
      // A format is only accepted on date or timestamp columns and their array forms.
      if (entry->second.format && !takes_format(column->type)) {
        return error::api_error(fmt::format(
            "Mapping format is only supported for date and timestamp columns, not {}.", column->name));
      }
      BRV_TRY(out.header_index, match_mapped(entry->second.source, headers));
      out.format = entry->second.format;
    } else {
      BRV_TRY(std::optional<std::size_t> found, match_automatically(*column, headers, normalized_headers));
      // A column with no mapping and no matching header is simply not fed.
      if (!found) continue;
      out.header_index = *found;
    }
    // The flag catches both a second mapping entry and an automatic match landing on a header
    // already taken.
    if (used[out.header_index]) {
      return error::api_error(fmt::format("CSV header {} is mapped more than once.", headers[out.header_index]));
    }
    used[out.header_index] = true;
    out.is_key = std::find(key_ids.begin(), key_ids.end(), column->id) != key_ids.end();
    mapped.push_back(std::move(out));
  }

  // Each key column is checked by id against the mapped columns, so a key column with no header
  // fails even when everything else matched.
  for (const std::string& key_id : key_ids) {
    const bool fed = std::any_of(mapped.begin(), mapped.end(),
                                 [&](const MappedColumn& m) { return m.column->id == key_id; });
    if (!fed) return error::api_error("Every unique-key column must map to a CSV header.");
  }

  if (!ignore_unmapped) {
    std::vector<std::string_view> unmapped;
    for (std::size_t i = 0; i < headers.size(); ++i) {
      if (!used[i]) unmapped.push_back(headers[i]);
    }
    if (!unmapped.empty()) {
      return error::api_error_with_hint(fmt::format("Unmapped CSV headers: {}.", fmt::join(unmapped, ", ")),
                                        "Add destination mappings or pass --ignore-unmapped.");
    }
  }
  return mapped;
}

}  // namespace brv::commands::ravo::rows_import
