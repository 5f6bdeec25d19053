// Cell conversion by column type: an accepted and a refused cell per type,
// empty cells, dates and timestamps, UUIDs and arrays, with the exact value
// sent (as compact JSON) or the exact message.

#include "commands/ravo/rows_import/cell_values.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "commands/ravo/rows_import/date_cells.h"
#include "json/value_writer.h"

namespace brv::commands::ravo::rows_import::cell_values_test {
namespace {

using records::ColumnType;
using records::SchemaColumn;

// The compact JSON sent, or "! message".
std::string shown(const CellResult& result) {
  // Refusals get a "! " prefix so that no error can be mistaken for an accepted value's JSON text
  // in the expected column.
  if (!result.ok()) return "! " + result.error().message;
  // Compact text makes the expected strings exact: for example 1e3 is written as 1000.0, and
  // object keys appear in the order the writer gives them.
  return json::to_compact_text(result.value());
}

// Each test column is named "col" and has three select options. Each option's title differs from
// its name, and one name, "Mid", is mixed case. This lets the select cases show that only the
// exact option name is accepted: not the title, and not a different case.
SchemaColumn typed(ColumnType type) {
  SchemaColumn c;
  c.name = "col";
  c.type = type;
  for (const char* option : {"low", "high", "Mid"}) {
    records::SelectOption o;
    o.name = option;
    o.title = std::string("Title ") + option;
    c.select_options.push_back(o);
  }
  return c;
}

// format is the optional date or timestamp format passed to convert_cell. When it is absent, dates
// are read in year-month-day form and timestamps must be RFC 3339.
struct Case {
  ColumnType type;
  std::string cell;
  std::string expected;
  std::optional<std::string> format = std::nullopt;
};

// The person cases accept the uppercase form of this UUID and send it in lowercase, while the
// relation cases refuse anything that is not already lowercase.
constexpr const char* kUuid = "123e4567-e89b-12d3-a456-426614174000";
constexpr const char* kUpperUuid = "123E4567-E89B-12D3-A456-426614174000";
// Both UUID column kinds refuse the all-zero UUID.
constexpr const char* kNilUuid = "00000000-0000-0000-0000-000000000000";

// For timestamps the offset is applied to reach UTC, which may cross a year:
// 2026-12-31T23:30:00-01:00 becomes 2027-01-01T00:30:00+00:00. Fractions are written in groups of
// three digits (.5 becomes .500, .0001 becomes .000100, .000 is dropped) and stop at nine digits,
// cutting off a tenth. The year must stay within 0000 to 9999 after conversion. A custom format
// without a zone is read as UTC.
std::vector<Case> cases() {
  const std::string uuid = kUuid;
  // The quoted JSON string that UUID cells are expected to produce.
  const std::string q_uuid = "\"" + uuid + "\"";
  // A second distinct UUID lets a relation array be accepted with two ids and then refused once
  // the first id is repeated.
  const std::string other = "223e4567-e89b-12d3-a456-426614174000";
  // An empty cell becomes null for most types and "" for text and select, but is refused for
  // checkbox, multi_select and the array types. Numbers are trimmed of surrounding whitespace but
  // must otherwise follow JSON number grammar: no leading zero, no plus sign, no leading dot, no
  // hex, no NaN. An integer just above the unsigned 64-bit range becomes a double, while 1e400 is
  // refused because it overflows a double.
  return {
      // text
      {ColumnType::Text, " any, text ", R"(" any, text ")"},
      {ColumnType::Text, "", R"("")"},
      // number
      {ColumnType::Number, " 42 ", "42"},
      {ColumnType::Number, "0", "0"},
      {ColumnType::Number, "42", "42"},
      {ColumnType::Number, "9999999999999999999", "9999999999999999999"},
      {ColumnType::Number, "00", "! expected a JSON number"},
      {ColumnType::Number, "12a", "! expected a JSON number"},
      {ColumnType::Number, "0x1", "! expected a JSON number"},
      {ColumnType::Number, "-7", "-7"},
      {ColumnType::Number, "18446744073709551615", "18446744073709551615"},
      {ColumnType::Number, "-9223372036854775808", "-9223372036854775808"},
      {ColumnType::Number, "18446744073709551616", "1.8446744073709552e+19"},
      {ColumnType::Number, "1e3", "1000.0"},
      {ColumnType::Number, "2.50", "2.5"},
      {ColumnType::Number, "\t0.5\n", "0.5"},
      {ColumnType::Number, "4,2", "! expected a JSON number"},
      {ColumnType::Number, "+1", "! expected a JSON number"},
      {ColumnType::Number, "01", "! expected a JSON number"},
      {ColumnType::Number, ".5", "! expected a JSON number"},
      {ColumnType::Number, "\"1\"", "! expected a JSON number"},
      {ColumnType::Number, "NaN", "! expected a JSON number"},
      {ColumnType::Number, "1e400", "! expected a JSON number"},
      {ColumnType::Number, "", "null"},
      // checkbox
      {ColumnType::Checkbox, "true", "true"},
      {ColumnType::Checkbox, "false", "false"},
      {ColumnType::Checkbox, "TRUE", "! expected true or false"},
      {ColumnType::Checkbox, "1", "! expected true or false"},
      {ColumnType::Checkbox, " true", "! expected true or false"},
      {ColumnType::Checkbox, "", "! empty values are not allowed for this type"},
      // date
      {ColumnType::Date, "2026-08-13", R"("2026-08-13")"},
      {ColumnType::Date, "2024-02-29", R"("2024-02-29")"},
      {ColumnType::Date, "08/13/2026", R"("2026-08-13")", "%m/%d/%Y"},
      {ColumnType::Date, "13.08.26", R"("2026-08-13")", "%d.%m.%y"},
      {ColumnType::Date, "08/13/2026", "! invalid date: input does not match the format"},
      {ColumnType::Date, "2025-02-29", "! invalid date: input is out of range"},
      {ColumnType::Date, "2026-08-13 ", "! invalid date: trailing input"},
      {ColumnType::Date, "2026-08-13T10:00", "! invalid date: trailing input"},
      {ColumnType::Date, "2026-08", "! invalid date: input is not enough for a unique date", "%Y-%m"},
      {ColumnType::Date, "0001-01-01", R"("0001-01-01")"},
      {ColumnType::Date, "2026-13-01", "! invalid date: input is out of range"},
      {ColumnType::Date, "-500-01-01", "! invalid date: input is out of range"},
      {ColumnType::Date, "", "null"},
      // timestamp
      {ColumnType::Timestamp, "2026-08-13T19:00:00+02:00", R"("2026-08-13T17:00:00+00:00")"},
      {ColumnType::Timestamp, "2026-08-13T17:00:00Z", R"("2026-08-13T17:00:00+00:00")"},
      {ColumnType::Timestamp, "2026-08-13t17:00:00z", R"("2026-08-13T17:00:00+00:00")"},
      {ColumnType::Timestamp, "2026-08-13 17:00:00-05:30", R"("2026-08-13T22:30:00+00:00")"},
      {ColumnType::Timestamp, "2026-12-31T23:30:00-01:00", R"("2027-01-01T00:30:00+00:00")"},
      {ColumnType::Timestamp, "2026-08-13T17:00:00.5Z", R"("2026-08-13T17:00:00.500+00:00")"},
      {ColumnType::Timestamp, "2026-08-13T17:00:00.000Z", R"("2026-08-13T17:00:00+00:00")"},
      {ColumnType::Timestamp, "2026-08-13T17:00:00.0001Z", R"("2026-08-13T17:00:00.000100+00:00")"},
      {ColumnType::Timestamp, "2026-08-13T17:00:00.123456789Z", R"("2026-08-13T17:00:00.123456789+00:00")"},
      {ColumnType::Timestamp, "2026-08-13T17:00:00.1234567891Z", R"("2026-08-13T17:00:00.123456789+00:00")"},
      {ColumnType::Timestamp, "2026-08-13", "! invalid RFC 3339 timestamp: premature end of input"},
      {ColumnType::Timestamp, "2026-08-13T17:00:00", "! invalid RFC 3339 timestamp: premature end of input"},
      {ColumnType::Timestamp, "2026-08-13T17:00:00+0200", "! invalid RFC 3339 timestamp: input contains invalid characters"},
      {ColumnType::Timestamp, "2026-08-13T17:00:00Z ", "! invalid RFC 3339 timestamp: trailing input"},
      {ColumnType::Timestamp, "2026-02-30T17:00:00Z", "! invalid RFC 3339 timestamp: input is out of range"},
      {ColumnType::Timestamp, "2026-08-13T24:00:00Z", "! invalid RFC 3339 timestamp: input is out of range"},
      {ColumnType::Timestamp, "0000-01-01T00:00:00+01:00", "! invalid RFC 3339 timestamp: input is out of range"},
      {ColumnType::Timestamp, "0000-01-01T00:30:00-01:00", R"("0000-01-01T01:30:00+00:00")"},
      {ColumnType::Timestamp, "9999-12-31T23:59:59.999999999Z", R"("9999-12-31T23:59:59.999999999+00:00")"},
      {ColumnType::Timestamp, "9999-12-31T23:59:59-00:01", "! invalid RFC 3339 timestamp: input is out of range"},
      {ColumnType::Timestamp, "08/13/2026 19:00 +0200", R"("2026-08-13T17:00:00+00:00")", "%m/%d/%Y %H:%M %z"},
      {ColumnType::Timestamp, "08/13/2026 19:00", R"("2026-08-13T19:00:00+00:00")", "%m/%d/%Y %H:%M"},
      {ColumnType::Timestamp, "13.08.2026 19:00:01.25", R"("2026-08-13T19:00:01.250+00:00")", "%d.%m.%Y %H:%M:%S"},
      {ColumnType::Timestamp, "08/13/2026", "! invalid timestamp: input is not enough for a unique date and time",
       "%m/%d/%Y"},
      {ColumnType::Timestamp, "08/13/2026 19:00", "! invalid timestamp: input does not match the format",
       "%m/%d/%Y %H:%M %z"},
      {ColumnType::Timestamp, "02/30/2026 19:00", "! invalid timestamp: input is out of range", "%m/%d/%Y %H:%M"},
      {ColumnType::Timestamp, "", "null"},
      // select
      {ColumnType::Select, "high", R"("high")"},
      {ColumnType::Select, "Title high", "! unknown select option Title high"},
      {ColumnType::Select, "HIGH", "! unknown select option HIGH"},
      {ColumnType::Select, "", R"("")"},
      // person
      {ColumnType::Person, kUpperUuid, q_uuid},
      {ColumnType::Person, kUuid, q_uuid},
      {ColumnType::Person, kNilUuid, "! expected a canonical non-nil UUID"},
      {ColumnType::Person, "123e4567e89b12d3a456426614174000", "! expected a canonical non-nil UUID"},
      {ColumnType::Person, "{123e4567-e89b-12d3-a456-426614174000}", "! expected a canonical non-nil UUID"},
      {ColumnType::Person, "123e4567-e89b-12d3-a456-42661417400g", "! expected a canonical non-nil UUID"},
      {ColumnType::Person, "", "null"},
      // relation
      {ColumnType::Relation, kUuid, q_uuid},
      {ColumnType::Relation, kUpperUuid, "! expected a lowercase hyphenated non-nil UUID"},
      {ColumnType::Relation, kNilUuid, "! expected a lowercase hyphenated non-nil UUID"},
      {ColumnType::Relation, "", "null"},
      // json
      {ColumnType::Json, R"( {"b": [1, 2.0], "a": null} )", R"({"a":null,"b":[1,2.0]})"},
      {ColumnType::Json, "\"text\"", R"("text")"},
      {ColumnType::Json, "{\"a\":}", "! invalid JSON: expected value at line 1 column 6"},
      {ColumnType::Json, "high", "! invalid JSON: expected value at line 1 column 1"},
      {ColumnType::Json, "", "null"},
      // multi_select
      {ColumnType::MultiSelect, R"(["high","low","high"])", R"(["high","low","high"])"},
      {ColumnType::MultiSelect, "[]", "[]"},
      {ColumnType::MultiSelect, "high", "! invalid JSON array: expected value at line 1 column 1"},
      {ColumnType::MultiSelect, R"({"a":1})", "! expected a JSON array"},
      {ColumnType::MultiSelect, R"(["high","mid"])", "! unknown select option mid"},
      {ColumnType::MultiSelect, R"(["high",1])", "! expected a JSON array of strings"},
      {ColumnType::MultiSelect, "", "! empty values are not allowed for this type"},
      // array_text
      {ColumnType::ArrayText, R"(["a", "b,c"])", R"(["a","b,c"])"},
      {ColumnType::ArrayText, R"(["a", null])", "! expected a JSON array of strings"},
      {ColumnType::ArrayText, "", "! empty values are not allowed for this type"},
      // array_number
      {ColumnType::ArrayNumber, "[1, -2, 2.5, 1e3]", "[1,-2,2.5,1000.0]"},
      {ColumnType::ArrayNumber, R"([1, "2"])", "! expected a JSON array of numbers"},
      {ColumnType::ArrayNumber, "", "! empty values are not allowed for this type"},
      // array_checkbox
      {ColumnType::ArrayCheckbox, "[true,false]", "[true,false]"},
      {ColumnType::ArrayCheckbox, "[true,0]", "! expected a JSON array of booleans"},
      // array_date
      {ColumnType::ArrayDate, R"(["2026-08-13","2024-02-29"])", R"(["2026-08-13","2024-02-29"])"},
      {ColumnType::ArrayDate, R"(["08/13/2026"])", R"(["2026-08-13"])", "%m/%d/%Y"},
      {ColumnType::ArrayDate, R"(["2026-08-13",20260813])", "! expected a JSON array of date strings"},
      {ColumnType::ArrayDate, R"(["2026-13-01"])", "! invalid date: input is out of range"},
      // array_timestamp
      {ColumnType::ArrayTimestamp, R"(["2026-08-13T19:00:00+02:00"])", R"(["2026-08-13T17:00:00+00:00"])"},
      {ColumnType::ArrayTimestamp, R"(["08/13/2026 19:00"])", R"(["2026-08-13T19:00:00+00:00"])", "%m/%d/%Y %H:%M"},
      {ColumnType::ArrayTimestamp, "[1]", "! expected a JSON array of timestamp strings"},
      {ColumnType::ArrayTimestamp, R"(["2026-08-13"])", "! invalid RFC 3339 timestamp: premature end of input"},
      // array_person
      {ColumnType::ArrayPerson, "[\"" + std::string(kUpperUuid) + "\"]", "[" + q_uuid + "]"},
      {ColumnType::ArrayPerson, "[\"" + uuid + "\",\"" + uuid + "\"]", "[" + q_uuid + "," + q_uuid + "]"},
      {ColumnType::ArrayPerson, "[1]", "! expected a JSON array of UUID strings"},
      {ColumnType::ArrayPerson, "[\"x\"]", "! expected a canonical non-nil UUID"},
      // array_relation
      {ColumnType::ArrayRelation, "[\"" + uuid + "\",\"" + other + "\"]", "[" + q_uuid + ",\"" + other + "\"]"},
      {ColumnType::ArrayRelation, "[\"" + uuid + "\",\"" + other + "\",\"" + uuid + "\"]",
       "! relation array contains duplicate UUID " + uuid},
      {ColumnType::ArrayRelation, "[\"" + std::string(kUpperUuid) + "\"]",
       "! expected a lowercase hyphenated non-nil UUID"},
      {ColumnType::ArrayRelation, "[null]", "! expected a JSON array of UUID strings"},
      {ColumnType::ArrayRelation, "", "! empty values are not allowed for this type"},
  };
}

// A failing case prints the column type and the cell in angle brackets, which makes leading and
// trailing whitespace visible.
TEST(ConvertCell, EveryTypeAcceptsAndRefuses) {
  std::set<ColumnType> covered;
  for (const Case& c : cases()) {
    EXPECT_EQ(shown(convert_cell(c.cell, typed(c.type), c.format)), c.expected)
        << records::to_text(c.type) << " <" << c.cell << ">";
    covered.insert(c.type);
  }
  // The case list covers 17 distinct column types, from text to array_relation, so removing every
  // case of one type fails this check.
  EXPECT_EQ(covered.size(), 17u) << "every column type has rows";
}

TEST(ConvertCell, DeepJsonIsRefusedNotOverflowed) {
  // 100000 unclosed brackets. The converter must stop at its nesting limit and report the column
  // where it stopped, instead of recursing deeply enough to exhaust the stack.
  const std::string deep(100000, '[');
  EXPECT_EQ(shown(convert_cell(deep, typed(ColumnType::Json), std::nullopt)),
            "! invalid JSON: recursion limit exceeded at line 1 column 128");
}

}  // namespace
}  // namespace brv::commands::ravo::rows_import::cell_values_test
