// One CSV record into one upsert: key and value columns, ordering, empty
// cells by type, empty key values and the row numbers of messages.

#include "commands/ravo/rows_import/row_operation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/value_writer.h"
#include "unit/commands/ravo/rows_import/schema_column.h"

namespace brv::commands::ravo::rows_import::row_operation_test {
namespace {

using records::ColumnType;
using records::SchemaColumn;

// Delegates to the shared test helper, so each column's title equals its name and its id is built
// from the name.
SchemaColumn column(std::string name, ColumnType type) { return test_schema_column(std::move(name), type); }

// Pushes the strings as fields in order without any CSV parsing, so a field such as "4,2" stays
// one cell with its comma.
csv::CsvRecord record(const std::vector<std::string>& fields) {
  csv::CsvRecord out;
  for (const std::string& f : fields) out.push_field(f);
  return out;
}

// std::map iterates in key order, so members always print sorted by name; the "name order"
// expectations below rely on this, not on header positions.
std::string shown(const std::map<std::string, nlohmann::json>& members) {
  return json::to_compact_text(nlohmann::json(members));
}

// "key=... values=..." or "<exit>: message".
std::string shown(const Result<RowOperation>& operation) {
  // A failure prints as the process exit code for the error, a colon and the message, so one
  // string comparison checks both the exit code and the wording.
  if (!operation) return std::to_string(error::exit_code(operation.error())) + ": " + operation.error().message();
  return operation->type + " key=" + shown(operation->key) + " values=" + shown(operation->values);
}

// Each test gets a fresh fixture, so the MappedColumn pointers into schema always refer to this
// instance's own vector.
class BuildRowOperation : public ::testing::Test {
protected:
  // Columns whose names sort differently from their header positions.
  std::vector<SchemaColumn> schema{column("zeta", ColumnType::Text), column("amount", ColumnType::Number),
                                   column("born", ColumnType::Date), column("active", ColumnType::Checkbox),
                                   column("region", ColumnType::Number)};
  // Read by the expectations as: optional date format, schema column, CSV field index, and whether
  // the column is part of the unique key. schema is declared first, so it is built before these
  // pointers are taken.
  std::vector<MappedColumn> mapped{
      {std::nullopt, &schema[0], 3, true},
      {std::nullopt, &schema[1], 0, false},
      {std::string("%m/%d/%Y"), &schema[2], 1, false},
      {std::nullopt, &schema[3], 2, false},
      {std::nullopt, &schema[4], 4, true},
  };
};

TEST_F(BuildRowOperation, SplitsKeyAndValuesInNameOrder) {
  // Field 5 ("ignored") has no mapping and is dropped. " 42 " still parses as the number 42.
  // "08/13/2026" is read with the column's %m/%d/%Y format and sent as "2026-08-13". The key holds
  // region and zeta; the other columns go to values.
  EXPECT_EQ(shown(build_row_operation(record({" 42 ", "08/13/2026", "true", "A-1", "1", "ignored"}), mapped, 0)),
            R"(upsert key={"region":1,"zeta":"A-1"} values={"active":true,"amount":42,"born":"2026-08-13"})");
  // Empty cells: null for a number and a date.
  EXPECT_EQ(shown(build_row_operation(record({"", "", "false", "A-1", "1e0", ""}), mapped, 3)),
            R"(upsert key={"region":1.0,"zeta":"A-1"} values={"active":false,"amount":null,"born":null})");
}

// The row index is zero-based and messages count the header line. The reported row is therefore
// index + 2: index 7 gives "CSV row 9".
TEST_F(BuildRowOperation, ReportsTheRowAndColumn) {
  struct Case {
    std::vector<std::string> fields;
    std::size_t index;
    std::string expected;
  };
  // A rejected cell exits with code 1 and names the column. An empty unique-key value exits with
  // code 5 and uses its own wording. "TRUE" is refused, so checkbox cells only accept the
  // lowercase words.
  const std::vector<Case> cases = {
      {{"4,2", "08/13/2026", "true", "A-1", "1", ""}, 0, "1: CSV row 2, column amount: expected a JSON number"},
      {{"1", "2026-08-13", "true", "A-1", "1", ""}, 7,
       "1: CSV row 9, column born: invalid date: input does not match the format"},
      {{"1", "08/13/2026", "", "A-1", "1", ""}, 0,
       "1: CSV row 2, column active: empty values are not allowed for this type"},
      {{"1", "08/13/2026", "TRUE", "A-1", "1", ""}, 1, "1: CSV row 3, column active: expected true or false"},
      {{"1", "08/13/2026", "true", "", "1", ""}, 0, "5: CSV row 2 has an empty unique-key value for zeta."},
      {{"1", "08/13/2026", "true", "A-1", "", ""}, 4, "5: CSV row 6 has an empty unique-key value for region."},
  };
  // EXPECT_EQ is non-fatal, so a failing case still lets the later cases run and report.
  for (const Case& c : cases) EXPECT_EQ(shown(build_row_operation(record(c.fields), mapped, c.index)), c.expected);
}

TEST(BuildRowOperationEmptyCells, SendsEmptyTextAndNullByType) {
  std::vector<SchemaColumn> schema{column("id", ColumnType::Text), column("note", ColumnType::Text),
                                   column("pick", ColumnType::Select), column("who", ColumnType::Person),
                                   column("rel", ColumnType::Relation), column("data", ColumnType::Json),
                                   column("at", ColumnType::Timestamp)};
  std::vector<MappedColumn> mapped;
  // Column i reads CSV field i with no date format; only i == 0 ("id") is a key column.
  for (std::size_t i = 0; i < schema.size(); ++i) mapped.push_back({std::nullopt, &schema[i], i, i == 0});
  // Empty Text and Select cells are sent as "". Empty Person, Relation, Json and Timestamp cells
  // are sent as null.
  EXPECT_EQ(shown(build_row_operation(record({"k", "", "", "", "", "", ""}), mapped, 0)),
            R"(upsert key={"id":"k"} values={"at":null,"data":null,"note":"","pick":"","rel":null,"who":null})");
  // A JSON key cell that is null is as empty as an empty one.
  std::vector<SchemaColumn> json_key{column("doc", ColumnType::Json)};
  // A single Json column that is also the whole unique key.
  std::vector<MappedColumn> json_mapped{{std::nullopt, &json_key[0], 0, true}};
  // The cell is parsed as JSON, so the literal null counts as an empty key value.
  EXPECT_EQ(shown(build_row_operation(record({"null"}), json_mapped, 0)),
            "5: CSV row 2 has an empty unique-key value for doc.");
  // A JSON empty string is also treated as an empty key, with the same exit code and message.
  EXPECT_EQ(shown(build_row_operation(record({"\"\""}), json_mapped, 0)),
            "5: CSV row 2 has an empty unique-key value for doc.");
  // An empty object is a real key value. With no non-key columns, values is an empty object.
  EXPECT_EQ(shown(build_row_operation(record({"{}"}), json_mapped, 0)), "upsert key={\"doc\":{}} values={}");
}

}  // namespace
}  // namespace brv::commands::ravo::rows_import::row_operation_test
