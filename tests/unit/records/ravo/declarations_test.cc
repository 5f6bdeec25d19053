/*
 * Checks how a TableDeclaration is read from JSON and written back out. read_declaration parses
 * each input twice, as a text file and as a response body. It requires both roads to agree on
 * success, on the error text and on the parsed value, then writes the table member compactly so
 * each case compares against one string. The case table covers defaults filled in on output,
 * dropped or refused keys, nulls, the positional array forms of records, enum spellings and
 * end-of-input errors, each with its exact message and line/column position. The last test covers
 * the pretty writer for columns, options and configs.
 */
#include "records/ravo/declarations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/record_reader.h"
#include "records/record_writer.h"

namespace brv::records::declarations_test {
namespace {

// A declaration file read whole: "= <the table as sent>" or the error text.
// The text is read both as a declaration file and as a response body; the
// two roads follow the same rules.
std::string read_declaration(const std::string& text) {
  auto as_file = read_text<TableDeclaration>(text);
  auto as_body = read_bytes<TableDeclaration>(text);
  EXPECT_EQ(as_file.ok(), as_body.ok()) << text;
  if (!as_file) {
    if (!as_body) {
      // Error texts are compared only when both roads failed, since a difference in success is
      // already reported above.
      EXPECT_EQ(as_file.error().text(), as_body.error().text()) << text;
    }
    return as_file.error().text();
  }
  EXPECT_TRUE(as_body.ok() && *as_file == *as_body) << text;
  // Only the table is written, not the wrapping declaration, so every expected success string
  // starts at the table's name.
  auto sent = to_compact(as_file->table);
  // The "= " prefix keeps a successful result apart from any error text in the expected column.
  return sent ? "= " + *sent : "write failed";
}

// A declaration around one column.
std::string with_column(const std::string& column) {
  // The column is inserted raw after 54 characters of wrapper, so it starts at column 55. For
  // example, {"name":"s"} spans columns 55 to 66, and the missing-title error is placed at 66, its
  // closing brace.
  return R"({"table":{"name":"t","title":"T","schema":{"columns":[)" + column + "]}}}";
}
std::string sent_column(const std::string& column) {
  // The expected output differs from the input wrapper by the uniqueConstraints array, which is
  // written even when the input left it out.
  return R"(= {"name":"t","title":"T","schema":{"columns":[)" + column + R"(],"uniqueConstraints":[]}})";
}

struct Case {
  const char* what;
  std::string input;
  std::string expected;
};

// The accepted type words, in the order the error message names them; both bad-variant cases embed
// this list.
const char* const kColumnTypes =
    "`text`, `number`, `checkbox`, `date`, `timestamp`, `select`, `multi_select`, `person`, `relation`, `json`, "
    "`array_text`, `array_number`, `array_checkbox`, `array_date`, `array_timestamp`, `array_person`, "
    "`array_relation`";

std::vector<Case> cases() {
  const std::string sample =
      R"({"table": {"name": "accounts", "title": "Accounts", "schema": {"columns": [{"name": "account_name", "title": "Account name", "type": "text", "mutability": "read_write"}, {"name": "priority", "title": "Priority", "type": "select", "selectOptions": [{"name": "high", "title": "High"}, {"name": "low", "title": "Low"}]}], "uniqueConstraints": [{"columns": ["account_name"]}]}}})";
  // The priority column had no mutability in the input and comes out read_only, while account_name
  // keeps its read_write.
  const std::string sample_sent =
      R"(= {"name":"accounts","title":"Accounts","schema":{"columns":[)"
      R"({"name":"account_name","title":"Account name","type":"text","mutability":"read_write"},)"
      R"({"name":"priority","title":"Priority","type":"select","mutability":"read_only",)"
      R"("selectOptions":[{"name":"high","title":"High"},{"name":"low","title":"Low"}]}],)"
      R"("uniqueConstraints":[{"columns":["account_name"]}]}})";
  // What a text column with no mutability, config or options becomes once written; many cases
  // below expect exactly this.
  const std::string text_column = R"({"name":"s","title":"S","type":"text","mutability":"read_only"})";
  return {
      {"a small declaration", sample, sample_sent},
      {"blank lines after it", sample + "\n\n  \t\r\n", sample_sent},
      {"a second value after it", sample + "\n{}", "trailing characters at line 2 column 1"},
      {"undeclared keys anywhere but config are dropped",
       R"({"version":2,"table":{"extra":[1,{"a":null}],"name":"t","title":"T","schema":{"x":true,"columns":[)"
       R"({"name":"s","title":"S","type":"select","note":{"deep":[[[]]]},"selectOptions":[{"name":"a","title":"A","rank":1}]}],)"
       R"("uniqueConstraints":[{"columns":["s"],"why":"ids"}]}}})",
       R"(= {"name":"t","title":"T","schema":{"columns":[{"name":"s","title":"S","type":"select","mutability":"read_only",)"
       R"("selectOptions":[{"name":"a","title":"A"}]}],"uniqueConstraints":[{"columns":["s"]}]}})"},
      {"an undeclared key in config", with_column(R"({"name":"s","title":"S","type":"relation","config":{"entityType":"collection"}})"),
       "unknown field `entityType`, expected `entity_type` or `id` at line 1 column 118"},
      {"mutability defaults to read_only", with_column(R"({"name":"s","title":"S","type":"text"})"),
       sent_column(text_column)},
      {"an empty config is not sent", with_column(R"({"name":"s","title":"S","type":"text","config":{}})"),
       sent_column(text_column)},
      {"config null", with_column(R"({"name":"s","title":"S","type":"text","config":null})"),
       "invalid type: null, expected struct ColumnConfig at line 1 column 105"},
      {"config with only an id", with_column(R"({"name":"s","title":"S","type":"relation","config":{"id":"c1"}})"),
       sent_column(R"({"name":"s","title":"S","type":"relation","config":{"id":"c1"},"mutability":"read_only"})")},
      {"entity_type comes first whatever the input order",
       with_column(R"({"name":"s","title":"S","type":"relation","config":{"id":"c1","entity_type":"collection"}})"),
       sent_column(R"({"name":"s","title":"S","type":"relation","config":{"entity_type":"collection","id":"c1"},"mutability":"read_only"})")},
      {"entity_type null and id null read as the empty config",
       with_column(R"({"name":"s","title":"S","type":"text","config":{"entity_type":null,"id":null}})"),
       sent_column(text_column)},
      {"an unknown entity type", with_column(R"({"name":"s","title":"S","type":"relation","config":{"entity_type":"table"}})"),
       "unknown variant `table`, expected `collection` at line 1 column 127"},
      {"no options are not sent; a null color is left out",
       with_column(R"({"name":"s","title":"S","type":"text","selectOptions":[]},{"name":"m","title":"M","type":"multi_select","selectOptions":[{"name":"a","title":"A","color":null}]})"),
       sent_column(text_column + R"(,{"name":"m","title":"M","type":"multi_select","mutability":"read_only","selectOptions":[{"name":"a","title":"A"}]})")},
      {"a schema without columns", R"({"table":{"name":"t","title":"T","schema":{"uniqueConstraints":[]}}})",
       "missing field `columns` at line 1 column 66"},
      {"a column without title and type", with_column(R"({"name":"s"})"), "missing field `title` at line 1 column 66"},
      {"a declaration without its table", R"({"tables":{}})", "missing field `table` at line 1 column 13"},
      {"a table without a schema", R"({"table":{"name":"t","title":"T"}})", "missing field `schema` at line 1 column 33"},
      {"the array form of a column", with_column(R"(["s", "S", "text"])"), sent_column(text_column)},
      {"the array form stops after mutability",
       with_column(R"(["s","S","relation",{"id":"c1"},"read_write"])"),
       sent_column(R"({"name":"s","title":"S","type":"relation","config":{"id":"c1"},"mutability":"read_write"})")},
      {"a short column array", with_column(R"(["s", "S"])"),
       "invalid length 2, expected struct DesiredColumn with 6 elements at line 1 column 64"},
      {"a column array too long", with_column(R"(["s","S","text",{},"read_only",[],"x"])"),
       "trailing characters at line 1 column 88"},
      {"a config array of two nulls", with_column(R"({"name":"s","title":"S","type":"text","config":[null,null]})"),
       sent_column(text_column)},
      {"an empty config array", with_column(R"({"name":"s","title":"S","type":"text","config":[]})"),
       "invalid length 0, expected struct ColumnConfig with 2 elements at line 1 column 103"},
      {"an option array without its color",
       with_column(R"({"name":"s","title":"S","type":"select","selectOptions":[["a","A"]]})"),
       "invalid length 2, expected struct CreateSelectOption with 3 elements at line 1 column 120"},
      {"an option array with a null color",
       with_column(R"({"name":"s","title":"S","type":"select","selectOptions":[["a","A",null]]})"),
       sent_column(R"({"name":"s","title":"S","type":"select","mutability":"read_only","selectOptions":[{"name":"a","title":"A"}]})")},
      {"a key given twice", with_column(R"({"name":"s","name":"t","title":"S","type":"text"})"),
       "duplicate field `name` at line 1 column 72"},
      {"type null", with_column(R"({"name":"s","title":"S","type":null})"), "expected value at line 1 column 86"},
      {"mutability null", with_column(R"({"name":"s","title":"S","type":"text","mutability":null})"),
       "expected value at line 1 column 106"},
      {"selectOptions null", with_column(R"({"name":"s","title":"S","type":"text","selectOptions":null})"),
       "invalid type: null, expected a sequence at line 1 column 112"},
      {"uniqueConstraints null", R"({"table":{"name":"t","title":"T","schema":{"columns":[],"uniqueConstraints":null}}})",
       "invalid type: null, expected a sequence at line 1 column 80"},
      {"name null", with_column(R"({"name":null,"title":"S","type":"text"})"),
       "invalid type: null, expected a string at line 1 column 66"},
      {"a hyphenated column type", with_column(R"({"name":"s","title":"S","type":"multi-select"})"),
       "unknown variant `multi-select`, expected one of " + std::string(kColumnTypes) + " at line 1 column 99"},
      {"a capitalised column type", with_column(R"({"name":"s","title":"S","type":"Text"})"),
       "unknown variant `Text`, expected one of " + std::string(kColumnTypes) + " at line 1 column 91"},
      {"a hyphenated mutability", with_column(R"({"name":"s","title":"S","type":"text","mutability":"read-only"})"),
       "unknown variant `read-only`, expected `read_only` or `read_write` at line 1 column 116"},
      {"an enumeration word in object form", with_column(R"({"name":"s","title":"S","type":{"json":null},"mutability":{"read_write":null}})"),
       sent_column(R"({"name":"s","title":"S","type":"json","mutability":"read_write"})")},
      {"an object-form word with a value", with_column(R"({"name":"s","title":"S","type":{"json":1}})"),
       "invalid type: integer `1`, expected unit at line 1 column 94"},
      {"a declaration that is an array of nothing", "[]",
       "invalid length 0, expected struct TableDeclaration with 1 element at line 1 column 2"},
      {"a declaration that is a string", R"("table")",
       "invalid type: string \"table\", expected struct TableDeclaration at line 1 column 7"},
      {"an empty file", "", "EOF while parsing a value at line 1 column 0"},
  };
}

// Each case goes through both input roads inside read_declaration, and its name is printed on
// failure to tell the entries apart.
TEST(TableDeclarations, ReadAndSendAsDeclared) {
  for (const Case& c : cases()) {
    EXPECT_EQ(read_declaration(c.input), c.expected) << c.what;
  }
}

TEST(TableDeclarations, PrettyWritersOfColumnsOptionsAndConfigs) {
  // The aggregate order is name, title, type, config, mutability and select options, the same
  // order the positional array form uses; the empty config and empty options are left out of the
  // output.
  DesiredColumn bare{"s", "S", ColumnType::Text, {}, ColumnMutability::ReadOnly, {}};
  EXPECT_EQ(to_pretty(bare).value(),
            "{\n  \"name\": \"s\",\n  \"title\": \"S\",\n  \"type\": \"text\",\n  \"mutability\": \"read_only\"\n}");
  DesiredColumn full = bare;
  full.type = ColumnType::Select;
  full.config.entity_type = EntityType::Collection;
  full.config.id = "c1";
  full.mutability = ColumnMutability::ReadWrite;
  // The second option has no color, so its object is written without a color key rather than with
  // null.
  full.select_options = {{"a", "A", "red"}, {"b", "B", std::nullopt}};
  // Pretty output indents two spaces per level and writes entity_type before id inside config.
  EXPECT_EQ(to_pretty(full).value(),
            "{\n"
            "  \"name\": \"s\",\n"
            "  \"title\": \"S\",\n"
            "  \"type\": \"select\",\n"
            "  \"config\": {\n"
            "    \"entity_type\": \"collection\",\n"
            "    \"id\": \"c1\"\n"
            "  },\n"
            "  \"mutability\": \"read_write\",\n"
            "  \"selectOptions\": [\n"
            "    {\n"
            "      \"name\": \"a\",\n"
            "      \"title\": \"A\",\n"
            "      \"color\": \"red\"\n"
            "    },\n"
            "    {\n"
            "      \"name\": \"b\",\n"
            "      \"title\": \"B\"\n"
            "    }\n"
            "  ]\n"
            "}");
  // A default config written on its own still gives an empty object; it is dropped only when it
  // sits inside a column.
  EXPECT_EQ(to_pretty(ColumnConfig{}).value(), "{}");
  EXPECT_EQ(to_compact(ColumnConfig{}).value(), "{}");
}

}  // namespace
}  // namespace brv::records::declarations_test
