// The validation pass's record check against the upsert it stands for: the
// same errors, the exact length of the built upsert's compact text, and the
// canonical key text that tells duplicate keys apart.

#include "commands/ravo/rows_import/row_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "commands/ravo/rows_import/batch_size.h"
#include "commands/ravo/rows_import/row_operation.h"
#include "unit/commands/ravo/rows_import/schema_column.h"

namespace brv::commands::ravo::rows_import::row_check_test {
namespace {

using records::ColumnType;
using records::SchemaColumn;

// Both select options have quoted, non-ASCII names so select and multi-select values exercise
// escaping.
SchemaColumn column(std::string name, ColumnType type) {
  SchemaColumn c = test_schema_column(std::move(name), type);
  c.select_options = {{"o1", "red", "Red", "red"}, {"o2", "blå \"dark\"", "Blue", "blue"}};
  return c;
}

// Fields are pushed in order; the index in a MappedColumn refers to these positions.
csv::CsvRecord record(const std::vector<std::string>& fields) {
  csv::CsvRecord out;
  for (const std::string& f : fields) out.push_field(f);
  return out;
}

// The check's outcome and the built upsert's, in one comparable form:
// "<bytes>" or "<exit>: message".
template <class Check>
std::string outcome(const Result<Check>& result) {
  // Errors compare by exit code and message; success compares as a byte count, from
  // operation_bytes for a built upsert and directly for the check, which yields the count itself.
  if (!result) return std::to_string(error::exit_code(result.error())) + ": " + result.error().message();
  if constexpr (std::is_same_v<Check, RowOperation>) {
    auto bytes = operation_bytes(*result);
    return bytes ? std::to_string(*bytes) : "unsized";
  } else {
    return std::to_string(*result);
  }
}

// One key column "id" and one column of each case's type, checked both ways.
TEST(RowCheck, SizesAndRefusesAsTheBuiltUpsert) {
  struct Case {
    ColumnType type;
    std::string cell;
    std::optional<std::string> format = std::nullopt;
  };
  // Cells each type accepts and refuses: escapes, edge and out-of-range numbers, a date that needs
  // its format, mixed-case UUIDs, and JSON whose compact form differs from the input.
  const std::vector<Case> cases = {
      {ColumnType::Text, "plain"},
      {ColumnType::Text, ""},
      {ColumnType::Text, "quote \" back \\ tab \t nl \n bell \x07 é 東京 \x7f"},
      {ColumnType::Number, "1.50"},
      {ColumnType::Number, "-0"},
      {ColumnType::Number, "1e2"},
      {ColumnType::Number, "18446744073709551615"},
      {ColumnType::Number, "-9223372036854775808"},
      {ColumnType::Number, "0.000001"},
      {ColumnType::Number, " 42 "},
      {ColumnType::Number, ""},
      {ColumnType::Number, "4,2"},
      {ColumnType::Number, "1e999"},
      {ColumnType::Checkbox, "true"},
      {ColumnType::Checkbox, "false"},
      {ColumnType::Checkbox, "TRUE"},
      {ColumnType::Checkbox, ""},
      {ColumnType::Date, "2026-08-13"},
      {ColumnType::Date, "08/13/2026", std::string("%m/%d/%Y")},
      {ColumnType::Date, "13.08.2026"},
      {ColumnType::Timestamp, "2026-08-13T10:11:12.5+02:00"},
      {ColumnType::Timestamp, "yesterday"},
      {ColumnType::Select, "blå \"dark\""},
      {ColumnType::Select, "green"},
      {ColumnType::Select, ""},
      {ColumnType::Person, "0A1B2C3D-0000-4000-8000-00000000ABCD"},
      {ColumnType::Person, "00000000-0000-0000-0000-000000000000"},
      {ColumnType::Relation, "0a1b2c3d-0000-4000-8000-00000000abcd"},
      {ColumnType::Relation, "0A1B2C3D-0000-4000-8000-00000000ABCD"},
      {ColumnType::Json, R"({"z":[1,2.50,"s\u0001"],"a":{"b":null}})"},
      {ColumnType::Json, "null"},
      {ColumnType::Json, "{"},
      {ColumnType::MultiSelect, R"(["red","blå \"dark\""])"},
      {ColumnType::MultiSelect, R"(["red","green"])"},
      {ColumnType::ArrayText, R"(["a","\n"])"},
      {ColumnType::ArrayNumber, "[1,2.0,-3e1]"},
      {ColumnType::ArrayCheckbox, "[true,false]"},
      {ColumnType::ArrayDate, R"(["2026-08-13"])"},
      {ColumnType::ArrayTimestamp, R"(["2026-08-13T10:11:12Z"])"},
      {ColumnType::ArrayPerson, R"(["0A1B2C3D-0000-4000-8000-00000000ABCD"])"},
      {ColumnType::ArrayRelation,
       R"(["0a1b2c3d-0000-4000-8000-00000000abcd","0a1b2c3d-0000-4000-8000-00000000abcd"])"},
      {ColumnType::ArrayNumber, ""},
      {ColumnType::ArrayNumber, "[\"1\"]"},
  };
  for (const Case& c : cases) {
    for (const bool as_key : {false, true}) {
      // The value column's name holds quotes, so escaping of the member name is counted too.
      std::vector<SchemaColumn> schema{column("id", ColumnType::Text), column("the \"value\"", c.type)};
      // Key id reads field 1 and the tested column field 0; as_key adds the tested column to the
      // key, so key handling must agree as well.
      const std::vector<MappedColumn> mapped{{std::nullopt, &schema[0], 1, true}, {c.format, &schema[1], 0, as_key}};
      auto check = RowCheck::for_columns(mapped);
      ASSERT_TRUE(check.ok());
      // Row number 4 goes into error messages on both sides.
      const csv::CsvRecord row = record({c.cell, "k-1"});
      EXPECT_EQ(outcome(check->check(row, 4)), outcome(build_row_operation(row, mapped, 4)))
          << c.cell << (as_key ? " (key)" : "");
    }
  }
}

TEST(RowCheck, CountsEachWrittenMemberOnceWhateverTheColumnOrder) {
  // Header positions, column order and name order all differ; two columns
  // share a name, the later one replacing the earlier in the upsert.
  std::vector<SchemaColumn> schema{column("zeta", ColumnType::Text), column("amount", ColumnType::Number),
                                   column("region", ColumnType::Number), column("note", ColumnType::Text),
                                   column("note", ColumnType::Text)};
  // Members in aggregate order: date format, schema column, field index, key flag.
  const std::vector<MappedColumn> mapped{{std::nullopt, &schema[0], 3, true},
                                         {std::nullopt, &schema[1], 0, false},
                                         {std::nullopt, &schema[2], 4, true},
                                         {std::nullopt, &schema[3], 1, false},
                                         {std::nullopt, &schema[4], 2, false}};
  auto check = RowCheck::for_columns(mapped);
  ASSERT_TRUE(check.ok());
  // The second row leaves the text cells empty and writes the number as 1e0.
  for (const auto& fields : std::vector<std::vector<std::string>>{{"42", "first note", "second, longer note", "A-1", "7"},
                                                                  {"", "", "", "B", "1e0"}}) {
    const csv::CsvRecord row = record(fields);
    EXPECT_EQ(outcome(check->check(row, 0)), outcome(build_row_operation(row, mapped, 0)));
  }
  // key_text holds the last checked row's key, sorted by column name: region's 1e0 becomes the
  // IEEE 754 bits of 1.0, zeta keeps "B".
  EXPECT_EQ(check->key_text(), R"([["region","number:3ff0000000000000"],["zeta","B"]])");
}

// The request-size limit at its boundary: the check must put a row exactly
// at the limit inside it and one byte more outside, as the built upsert does.
TEST(RowCheck, AgreesWithTheBuiltUpsertAtTheBodyLimit) {
  std::vector<SchemaColumn> schema{column("id", ColumnType::Number), column("name", ColumnType::Text)};
  const std::vector<MappedColumn> mapped{{std::nullopt, &schema[0], 0, true}, {std::nullopt, &schema[1], 1, false}};
  // size->with(n) is used as the whole body length of a batch holding one n-byte operation.
  auto size = BatchSize::for_table("t1");
  auto check = RowCheck::for_columns(mapped);
  ASSERT_TRUE(size.ok() && check.ok());
  // Escaped bytes count double: fill with a mix so the boundary falls on them.
  const auto row_of = [](std::size_t units) {
    std::string name;
    // Every third unit is a quote, two bytes once JSON-escaped, so each three units add four
    // bytes.
    for (std::size_t i = 0; i < units; ++i) name += i % 3 == 0 ? "\"" : "x";
    return record({"1", name});
  };
  auto base = check->check(row_of(0), 0);
  ASSERT_TRUE(base.ok());
  const std::size_t room = kMaxBatchBodyBytes - size->with(*base);
  // Each group of three units adds four bytes; find the largest row that fits.
  std::size_t units = room / 4 * 3;
  while (true) {
    auto bytes = check->check(row_of(units + 1), 0);
    ASSERT_TRUE(bytes.ok());
    if (size->with(*bytes) > kMaxBatchBodyBytes) break;
    ++units;
  }
  // The last fitting row must fit and the next must not, and the check's count must equal the
  // built upsert's.
  for (const std::size_t u : {units, units + 1}) {
    const csv::CsvRecord row = row_of(u);
    auto checked = check->check(row, 0);
    auto built = build_row_operation(row, mapped, 0);
    ASSERT_TRUE(checked.ok() && built.ok());
    auto built_bytes = operation_bytes(*built);
    ASSERT_TRUE(built_bytes.ok());
    EXPECT_EQ(*checked, *built_bytes);
    EXPECT_EQ(size->with(*checked) <= kMaxBatchBodyBytes, u == units);
  }
  // The fit lands exactly on the limit unless units is a multiple of 3, where the next unit is a
  // two-byte quote that can overshoot from one byte short.
  EXPECT_EQ(size->with(*check->check(row_of(units), 0)), kMaxBatchBodyBytes - (units % 3 == 0 ? 1 : 0));
}

// The canonical key: numbers compare as the doubles the service stores.
TEST(RowCheck, KeyTextComparesNumbersAsDoubles) {
  std::vector<SchemaColumn> schema{column("k", ColumnType::Number), column("t", ColumnType::Text),
                                   column("j", ColumnType::Json)};
  // Builds a one-column key from the chosen schema column and returns its text after checking one
  // cell.
  const auto key_of = [&](std::size_t key_column, const std::string& cell) {
    const std::vector<MappedColumn> mapped{{std::nullopt, &schema[key_column], 0, true}};
    auto check = RowCheck::for_columns(mapped);
    EXPECT_TRUE(check.ok());
    auto bytes = check->check(record({cell}), 0);
    EXPECT_TRUE(bytes.ok()) << cell;
    return std::string(check->key_text());
  };
  // 3ff0000000000000 is the IEEE 754 bit pattern of 1.0.
  EXPECT_EQ(key_of(0, "1"), R"([["k","number:3ff0000000000000"]])");
  EXPECT_EQ(key_of(0, "1"), key_of(0, "1.0"));
  EXPECT_EQ(key_of(0, "1"), key_of(0, "1e0"));
  EXPECT_EQ(key_of(0, "-0"), key_of(0, "0"));
  EXPECT_EQ(key_of(0, "-0.0"), key_of(0, "0"));
  // 9007199254740993 has no exact double and rounds to 9007199254740992.
  EXPECT_EQ(key_of(0, "9007199254740992"), key_of(0, "9007199254740993"));
  // 18446744073709551615 rounds to the same double as 1.8446744073709552e19.
  EXPECT_EQ(key_of(0, "18446744073709551615"), key_of(0, "1.8446744073709552e19"));
  EXPECT_NE(key_of(0, "1"), key_of(0, "2"));
  // A text key keeps the cell as written, with no number form.
  EXPECT_EQ(key_of(1, "1"), R"([["t","1"]])");
  // Object keys are sorted and numbers inside take the same number: form as a number column.
  EXPECT_EQ(key_of(2, R"({"b":[1,true],"a":"x"})"), R"([["j",{"a":"x","b":["number:3ff0000000000000",true]}]])");
  // A JSON string already spelled in that form is kept as that text.
  EXPECT_EQ(key_of(2, R"("number:3ff0000000000000")"), R"([["j","number:3ff0000000000000"]])");
}

}  // namespace
}  // namespace brv::commands::ravo::rows_import::row_check_test
