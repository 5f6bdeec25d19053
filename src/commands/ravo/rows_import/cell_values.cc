/*
 * Converts one CSV cell into the JSON value for its column's type. emit_cell streams the value's
 * tokens into any json::Emitter, and convert_cell runs that same path into a ValueBuilder. An
 * empty cell is decided by the type alone, before any parsing. Scalar types are checked and
 * written directly. Array types parse the cell as JSON, then hand the elements to the matching
 * parse_*_array check. Date and timestamp values go to the date_cells normalizers with the
 * optional format.
 */
#include "commands/ravo/rows_import/cell_values.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <set>

#include <fmt/format.h>

#include "commands/ravo/rows_import/date_cells.h"
#include "json/read_value.h"
#include "json/reader.h"
#include "json/value_builder.h"

namespace brv::commands::ravo::rows_import {
namespace {

using records::ColumnType;
using records::SchemaColumn;

// This is the refusal for every type that convert_empty does not list, which covers checkbox and
// all array types.
constexpr std::string_view kEmptyNotAllowed = "empty values are not allowed for this type";

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The hyphenated form with a non-zero digit somewhere.
bool is_hyphenated_uuid(std::string_view text) {
  // The length is checked first, so the indexing below stays in range. Hyphens must sit at 8, 13,
  // 18 and 23; every other byte must be a hex digit.
  if (text.size() != 36) return false;
  bool non_zero = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != '-') return false;
    } else if (!is_hex(text[i])) {
      return false;
    } else if (text[i] != '0') {
      non_zero = true;
    }
  }
  // A text whose digits are all '0' returns false here even when its shape is right.
  return non_zero;
}

// Option names are matched exactly, case included. A column with no select options refuses every
// non-empty name.
bool is_option(const SchemaColumn& column, std::string_view name) {
  return std::any_of(column.select_options.begin(), column.select_options.end(),
                     [&](const records::SelectOption& option) { return option.name == name; });
}

// Converts every element with `convert`, which sees only strings; a
// non-string element gives `not_string`.
template <class Convert>
CellResult convert_string_elements(const nlohmann::json& elements, std::string_view not_string, Convert convert) {
  // The loop stops at the first non-string or refused element, so the message names only that one.
  // Accepted elements keep their order.
  nlohmann::json out = nlohmann::json::array();
  for (const nlohmann::json& element : elements) {
    if (!element.is_string()) return CellRefusal{std::string(not_string)};
    CellResult converted = convert(element.get_ref<const std::string&>());
    if (!converted.ok()) return converted;
    out.push_back(std::move(converted).value());
  }
  return nlohmann::json(std::move(out));
}

// The value of a cell of 1 to 19 decimal digits without a leading zero
// (or "0" alone): the common case of a number cell, which the JSON reader
// would take as the same unsigned integer. Anything else is left to it.
std::optional<std::uint64_t> plain_unsigned_cell(std::string_view cell) {
  // At most 19 digits always fit in uint64_t: the largest, nineteen 9s, is below 2^64, so the loop
  // cannot overflow. Longer cells and cells like "007" are left to the reader.
  if (cell.empty() || cell.size() > 19 || (cell[0] == '0' && cell.size() > 1)) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : cell) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

// A JSON number, sent as parsed (1.50 goes out as 1.5).
CellCheck emit_number(std::string_view cell, json::Emitter& out) {
  // Fast path: "42" is written as unsigned 42 without creating a reader. Cells such as "-3", "1.5"
  // or "1e3" fall through to the reader.
  if (const std::optional<std::uint64_t> plain = plain_unsigned_cell(cell)) {
    out.unsigned_int(*plain);
    return {};
  }
  json::Reader reader(cell, json::Input::Text);
  json::Number number;
  // The first token must be a number, it must read, and finish must succeed. Any failure gives the
  // same refusal.
  if (reader.peek_token() != json::Reader::Token::Number || !reader.read_number(number, "a number") ||
      !reader.finish()) {
    return CellRefusal{"expected a JSON number"};
  }
  // The reader's kind picks the emitter call, so a negative integer is sent as a signed integer
  // and a fraction as a floating value.
  switch (number.kind) {
    case json::Number::Kind::U64: out.unsigned_int(number.u); break;
    case json::Number::Kind::I64: out.signed_int(number.i); break;
    case json::Number::Kind::F64: out.floating(number.f); break;
  }
  return {};
}

CellResult convert_json(std::string_view cell) {
  // Any JSON value is accepted, including a string or null. The reader's own error text is kept in
  // the refusal.
  json::ReadResult<nlohmann::json> parsed = json::parse_value(cell, json::Input::Text);
  if (!parsed) return CellRefusal{fmt::format("invalid JSON: {}", parsed.error().text())};
  return nlohmann::json(std::move(parsed).value());
}

CellResult convert_array(std::string_view cell, const SchemaColumn& column, const std::optional<std::string>& format) {
  json::ReadResult<nlohmann::json> parsed = json::parse_value(cell, json::Input::Text);
  if (!parsed) return CellRefusal{fmt::format("invalid JSON array: {}", parsed.error().text())};
  // The cell is parsed as any JSON first, so "{}" is refused with the array message, not as
  // invalid JSON.
  if (!parsed->is_array()) return CellRefusal{"expected a JSON array"};
  const nlohmann::json& elements = *parsed;
  switch (column.type) {
    case ColumnType::MultiSelect:
    case ColumnType::ArrayText: return parse_string_array(elements, column);
    case ColumnType::ArrayNumber: return parse_number_array(elements);
    case ColumnType::ArrayCheckbox: return parse_boolean_array(elements);
    case ColumnType::ArrayDate: return parse_date_array(elements, format);
    case ColumnType::ArrayTimestamp: return parse_timestamp_array(elements, format);
    case ColumnType::ArrayPerson: return parse_person_array(elements);
    case ColumnType::ArrayRelation: return parse_relation_array(elements);
    default: break;
  }
  return CellRefusal{"expected a JSON array"};  // not reached: only array types come here
}

// Text and select keep an empty cell as "". The other listed scalars send null.
CellResult convert_empty(ColumnType type) {
  switch (type) {
    case ColumnType::Text:
    case ColumnType::Select: return nlohmann::json("");
    case ColumnType::Number:
    case ColumnType::Date:
    case ColumnType::Timestamp:
    case ColumnType::Person:
    case ColumnType::Relation:
    case ColumnType::Json: return nlohmann::json(nullptr);
    default: return CellRefusal{std::string(kEmptyNotAllowed)};
  }
}

constexpr std::string_view kNotPersonUuid = "expected a canonical non-nil UUID";
constexpr std::string_view kNotRelationUuid = "expected a lowercase hyphenated non-nil UUID";

// Case is checked over the whole text before the shape, so one uppercase hex letter refuses an
// otherwise well-formed UUID.
bool is_relation_uuid(std::string_view text) {
  const bool lower = std::none_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'F'; });
  return lower && is_hyphenated_uuid(text);
}

// A hyphenated UUID (36 bytes) in lower case.
std::array<char, 36> lower_uuid(std::string_view text) {
  // Every caller checks is_hyphenated_uuid first, so `text` is exactly 36 bytes and fills the
  // array. Digits and hyphens are copied unchanged.
  std::array<char, 36> lower{};
  std::transform(text.begin(), text.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'F' ? static_cast<char>(c - 'A' + 'a') : c; });
  return lower;
}

// Hands an accepted value to `out`.
CellCheck emit_converted(CellResult converted, json::Emitter& out) {
  if (!converted.ok()) return std::move(converted).error();
  out.value(converted.value());
  return {};
}

}  // namespace

CellResult check_person_uuid(std::string_view text) {
  // This is the same check and lowering as the person case of emit_cell, but it builds a json
  // string for use as an array element.
  if (!is_hyphenated_uuid(text)) return CellRefusal{std::string(kNotPersonUuid)};
  const std::array<char, 36> lower = lower_uuid(text);
  return nlohmann::json(std::string(lower.data(), lower.size()));
}

CellResult check_relation_uuid(std::string_view text) {
  if (!is_relation_uuid(text)) return CellRefusal{std::string(kNotRelationUuid)};
  return nlohmann::json(std::string(text));
}

CellResult parse_string_array(const nlohmann::json& elements, const SchemaColumn& column) {
  // array_text accepts any strings; only multi_select checks names against the column's options.
  const bool options = column.type == ColumnType::MultiSelect;
  const auto check = [&](const std::string& element) -> CellResult {
    if (options && !is_option(column, element)) {
      return CellRefusal{fmt::format("unknown select option {}", element)};
    }
    return nlohmann::json(element);
  };
  return convert_string_elements(elements, "expected a JSON array of strings", check);
}

CellResult parse_number_array(const nlohmann::json& elements) {
  for (const nlohmann::json& element : elements) {
    // Only the element types are checked; the parsed array is returned as it is.
    if (!element.is_number()) return CellRefusal{"expected a JSON array of numbers"};
  }
  return nlohmann::json(elements);
}

CellResult parse_boolean_array(const nlohmann::json& elements) {
  for (const nlohmann::json& element : elements) {
    if (!element.is_boolean()) return CellRefusal{"expected a JSON array of booleans"};
  }
  return nlohmann::json(elements);
}

CellResult parse_date_array(const nlohmann::json& elements, const std::optional<std::string>& format) {
  return convert_string_elements(elements, "expected a JSON array of date strings",
                                 [&](const std::string& element) { return normalize_date_cell(element, format); });
}

CellResult parse_timestamp_array(const nlohmann::json& elements, const std::optional<std::string>& format) {
  return convert_string_elements(elements, "expected a JSON array of timestamp strings", [&](const std::string& element) {
    return normalize_timestamp_cell(element, format);
  });
}

CellResult parse_person_array(const nlohmann::json& elements) {
  return convert_string_elements(elements, "expected a JSON array of UUID strings", check_person_uuid);
}

CellResult parse_relation_array(const nlohmann::json& elements) {
  // Elements are checked first, so a malformed UUID is reported before any duplicate.
  CellResult converted = convert_string_elements(elements, "expected a JSON array of UUID strings", check_relation_uuid);
  if (!converted.ok()) return converted;
  // The views point into `converted`, which stays unchanged through the loop. Relation UUIDs are
  // already required to be lower case, so equal texts mean equal UUIDs.
  std::set<std::string_view> seen;
  for (const nlohmann::json& uuid : converted.value()) {
    const std::string& text = uuid.get_ref<const std::string&>();
    // The first repeat is the one named: [a, b, a] is refused with a.
    if (!seen.insert(text).second) {
      return CellRefusal{fmt::format("relation array contains duplicate UUID {}", text)};
    }
  }
  return converted;
}

CellCheck emit_cell(std::string_view cell, const SchemaColumn& column, const std::optional<std::string>& format,
                    json::Emitter& out) {
  // An empty cell is handled before the switch, so no converter below ever sees one.
  if (cell.empty()) return emit_converted(convert_empty(column.type), out);
  switch (column.type) {
    case ColumnType::Text:
      // Any non-empty text is sent as typed, with no trimming.
      out.string(cell);
      return {};
    case ColumnType::Number: return emit_number(cell, out);
    case ColumnType::Checkbox:
      // Only the exact lowercase words are accepted; "True", "1" or " true" are refused.
      if (cell != "true" && cell != "false") return CellRefusal{"expected true or false"};
      out.boolean(cell == "true");
      return {};
    case ColumnType::Date: return emit_converted(normalize_date_cell(cell, format), out);
    case ColumnType::Timestamp: return emit_converted(normalize_timestamp_cell(cell, format), out);
    case ColumnType::Select:
      if (!is_option(column, cell)) return CellRefusal{fmt::format("unknown select option {}", cell)};
      out.string(cell);
      return {};
    case ColumnType::Person: {
      // These are the same checks as check_person_uuid, but the lowered text is written straight
      // to `out`.
      if (!is_hyphenated_uuid(cell)) return CellRefusal{std::string(kNotPersonUuid)};
      const std::array<char, 36> lower = lower_uuid(cell);
      out.string(std::string_view(lower.data(), lower.size()));
      return {};
    }
    case ColumnType::Relation:
      if (!is_relation_uuid(cell)) return CellRefusal{std::string(kNotRelationUuid)};
      out.string(cell);
      return {};
    case ColumnType::Json: return emit_converted(convert_json(cell), out);
    case ColumnType::MultiSelect:
    case ColumnType::ArrayText:
    case ColumnType::ArrayNumber:
    case ColumnType::ArrayCheckbox:
    case ColumnType::ArrayDate:
    case ColumnType::ArrayTimestamp:
    case ColumnType::ArrayPerson:
    // `column` is passed along so that multi_select can check names against this column's options.
    case ColumnType::ArrayRelation: return emit_converted(convert_array(cell, column, format), out);
  }
  return CellRefusal{"unsupported column type"};  // not reached
}

CellResult convert_cell(std::string_view cell, const SchemaColumn& column, const std::optional<std::string>& format) {
  // The builder gathers the tokens that emit_cell writes into one nlohmann::json value.
  json::ValueBuilder built;
  CellCheck checked = emit_cell(cell, column, format, built);
  // A refusal returns before take(), so the builder's result is never read.
  if (!checked) return std::move(checked).error();
  return built.take();
}

}  // namespace brv::commands::ravo::rows_import
