// Matching the CSV header record to the table's columns: mapped headers,
// the two automatic stages, the unique key and leftover headers.

#include "commands/ravo/rows_import/header_match.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brv::commands::ravo::rows_import {
namespace {

using records::ColumnType;
using records::SchemaColumn;
using records::SchemaObjectStatus;
using records::TableSchemaResponse;

// Defaults to an active text column, so most tables need only an id, a name and a title per
// column.
SchemaColumn column(std::string id, std::string name, std::string title, ColumnType type = ColumnType::Text,
                    SchemaObjectStatus status = SchemaObjectStatus::Active) {
  SchemaColumn c;
  c.id = std::move(id);
  c.name = std::move(name);
  c.title = std::move(title);
  c.type = type;
  c.status = status;
  return c;
}

// A table keyed by its first column.
TableSchemaResponse table(std::vector<SchemaColumn> columns) {
  TableSchemaResponse schema;
  schema.columns = std::move(columns);
  records::UniqueConstraint key;
  key.id = "uc_1";
  // front() needs at least one column, and every caller passes one. Tests that need another key
  // change this single constraint afterwards.
  key.column_ids = {schema.columns.front().id};
  key.status = SchemaObjectStatus::Active;
  schema.unique_constraints = {key};
  return schema;
}

// "name<-index[*][|format] ..." in column order, or "<kind>(<exit>): message [hint]".
std::string shown(const TableSchemaResponse& schema, const std::vector<std::string>& headers,
                  const ImportMapping& mapping = {}, bool ignore_unmapped = false) {
  auto mapped = map_csv_headers(schema, headers, mapping, ignore_unmapped);
  if (!mapped) {
    const CliError& e = mapped.error();
    // Only the Api and Message kinds are named. Because the exit code is printed with the kind,
    // the cases show Api errors exiting with 5 and Message errors with 1.
    std::string out = std::string(e.kind() == CliError::Kind::Api ? "api" : e.kind() == CliError::Kind::Message
                                                                            ? "message"
                                                                            : "other") +
                      "(" + std::to_string(error::exit_code(e)) + "): " + e.message();
    if (e.hint()) out += " [" + *e.hint() + "]";
    return out;
  }
  std::string out;
  for (const MappedColumn& m : *mapped) {
    if (!out.empty()) out += " ";
    // header_index is the zero-based position in the header record. "*" marks a unique-key column
    // and "|" shows a mapped format.
    out += m.column->name + "<-" + std::to_string(m.header_index);
    if (m.is_key) out += "*";
    if (m.format) out += "|" + *m.format;
  }
  return out;
}

// Turns a list of destination column names and MappingEntry values, each a source header plus an
// optional format, into an ImportMapping.
ImportMapping mapping(std::vector<std::pair<std::string, records::MappingEntry>> entries) {
  ImportMapping out;
  for (auto& [destination, entry] : entries) out.emplace(destination, entry);
  return out;
}

// Case folding uses full Unicode lowercase mapping, and every character that is not a letter or a
// number is removed, including spaces, underscores, hyphens and punctuation.
TEST(NormalizeHeaderName, KeepsLettersAndDigitsInLowerCase) {
  EXPECT_EQ(normalize_header_name("First Name"), "firstname");
  EXPECT_EQ(normalize_header_name("first_name"), "firstname");
  EXPECT_EQ(normalize_header_name("FIRST-NAME"), "firstname");
  EXPECT_EQ(normalize_header_name("Order ID"), "orderid");
  EXPECT_EQ(normalize_header_name("Größe (cm)"), "größecm");
  EXPECT_EQ(normalize_header_name("ΣΟΦΙΑ"), "σοφια");        // no final-sigma context
  EXPECT_EQ(normalize_header_name("İd"), "i\xCC\x87" "d");     // the full mapping: two characters
  EXPECT_EQ(normalize_header_name("Ⅻ ½ ٣"), "ⅻ½٣");            // letter, other and decimal numbers
  EXPECT_EQ(normalize_header_name("\xEF\xBB\xBF" "e-mail!"), "email");
  // A header made only of removed characters normalizes to an empty string.
  EXPECT_EQ(normalize_header_name("-- ?"), "");
}

TEST(MapCsvHeaders, MatchesHeadersToColumns) {
  // The archived legacy column shows that archived columns neither accept a mapping nor match a
  // header by themselves.
  const TableSchemaResponse contacts = table({
      column("c_email", "email", "Email address"),
      column("c_name", "name", "Name"),
      column("c_customer", "customer_ref", "Customer ID"),
      column("c_born", "born", "Born", ColumnType::Date),
      column("c_old", "legacy", "Legacy", ColumnType::Text, SchemaObjectStatus::Archived),
  });
  using records::MappingEntry;
  // name labels the case in failure output, and expected is the text produced by shown().
  struct Case {
    std::string name;
    std::vector<std::string> headers;
    ImportMapping mapping;
    bool ignore_unmapped;
    std::string expected;
  };
  // In the first case the exact name "email" at index 1 wins over the normalized match of "Email",
  // which leaves index 0 unmatched. That is why ignore_unmapped is set there. Mapped headers are
  // compared exactly, a header repeated in the CSV is a Message error rather than an Api error,
  // and leftover headers are listed in header order with a hint.
  const std::vector<Case> cases = {
      {"exact name beats the normalised twin", {"Email", "email"}, {}, true, "email<-1*"},
      {"title matches exactly", {"Email address", "Name"}, {}, false, "email<-0* name<-1"},
      {"normalised names are ambiguous", {"E-mail", "e_mail"}, {}, false,
       "api(5): More than one CSV header matches destination column email."},
      {"normalised title", {"email", "customer id"}, {}, false, "email<-0* customer_ref<-1"},
      {"mapped header", {"Mail", "Born"}, mapping({{"email", {"Mail", std::nullopt}}}), false, "email<-0* born<-1"},
      {"mapped header keeps its format", {"email", "Birthday"},
       mapping({{"born", {"Birthday", std::string("%m/%d/%Y")}}}), false, "email<-0* born<-1|%m/%d/%Y"},
      {"mapped header compared exactly", {"email", "birthday"}, mapping({{"born", {"Birthday", std::nullopt}}}), false,
       "api(5): Mapping refers to missing CSV header Birthday."},
      {"mapped header also matched automatically", {"Email"}, mapping({{"name", {"Email", std::nullopt}}}), false,
       "api(5): CSV header Email is mapped more than once."},
      {"mapped header present twice", {"email", "Name", "Name"}, mapping({{"name", {"Name", std::nullopt}}}), false,
       "message(1): CSV header Name appears more than once."},
      {"format on a text column", {"email", "Full"}, mapping({{"name", {"Full", std::string("%Y")}}}), false,
       "api(5): Mapping format is only supported for date and timestamp columns, not name."},
      {"unknown destination", {"email"}, mapping({{"nope", {"email", std::nullopt}}}), false,
       "api(5): Mapping refers to unknown destination column nope."},
      {"archived column is no destination", {"email"}, mapping({{"legacy", {"email", std::nullopt}}}), false,
       "api(5): Mapping refers to unknown destination column legacy."},
      {"archived column matches no header", {"email", "Legacy"}, {}, false,
       "api(5): Unmapped CSV headers: Legacy. [Add destination mappings or pass --ignore-unmapped.]"},
      {"leftover headers in header order", {"Notes", "email", "Extra"}, {}, false,
       "api(5): Unmapped CSV headers: Notes, Extra. [Add destination mappings or pass --ignore-unmapped.]"},
      {"leftover headers ignored", {"Notes", "email", "Extra"}, {}, true, "email<-1*"},
      {"key column without a header", {"name"}, {}, true, "api(5): Every unique-key column must map to a CSV header."},
      {"no headers", {}, {}, true, "api(5): Every unique-key column must map to a CSV header."},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(contacts, c.headers, c.mapping, c.ignore_unmapped), c.expected) << c.name;
}

TEST(MapCsvHeaders, MapAsideAColumnMatchedAutomatically) {
  // --map contact=Email while a column named email exists.
  const TableSchemaResponse schema = table({column("c_id", "id", "ID"), column("c_contact", "contact", "Contact"),
                                            column("c_email", "email", "Email")});
  // Mapping Email to contact while the email column also matches "Email" automatically is refused;
  // the mapping does not take the header away from email.
  EXPECT_EQ(shown(schema, {"id", "Email"}, mapping({{"contact", {"Email", std::nullopt}}})),
            "api(5): CSV header Email is mapped more than once.");
}

// Only Active unique constraints count. A Provisioning one and an empty list both give 0, and two
// active ones give 2.
TEST(MapCsvHeaders, NeedsExactlyOneActiveUniqueConstraint) {
  TableSchemaResponse schema = table({column("c_sku", "sku", "SKU")});
  schema.unique_constraints.front().status = SchemaObjectStatus::Provisioning;
  EXPECT_EQ(shown(schema, {"sku"}), "api(5): Import requires exactly one active unique constraint; found 0.");

  schema.unique_constraints = {};
  EXPECT_EQ(shown(schema, {"sku"}), "api(5): Import requires exactly one active unique constraint; found 0.");

  schema = table({column("c_sku", "sku", "SKU"), column("c_region", "region", "Region")});
  records::UniqueConstraint second = schema.unique_constraints.front();
  second.column_ids = {"c_region"};
  schema.unique_constraints.push_back(second);
  EXPECT_EQ(shown(schema, {"sku", "region"}), "api(5): Import requires exactly one active unique constraint; found 2.");

  // With the second constraint in Error status only the first counts, so sku alone is starred and
  // region maps as an ordinary column.
  schema.unique_constraints.back().status = SchemaObjectStatus::Error;
  EXPECT_EQ(shown(schema, {"sku", "region"}), "sku<-0* region<-1");
}

TEST(MapCsvHeaders, CompositeKeyAndInactiveKeyColumns) {
  TableSchemaResponse schema = table({column("c_sku", "sku", "SKU"), column("c_region", "region", "Region"),
                                      column("c_note", "note", "Note")});
  schema.unique_constraints.front().column_ids = {"c_sku", "c_region"};
  // Both columns of a composite key are starred whatever their header order. "Region" and "SKU"
  // match the column titles exactly.
  EXPECT_EQ(shown(schema, {"Region", "SKU", "Note"}), "sku<-1* region<-0* note<-2");

  // A key column that is no longer Active cannot be a destination, so the key cannot be covered.
  // Even with leftover headers ignored, the import is refused.
  schema.columns[1].status = SchemaObjectStatus::Provisioning;
  EXPECT_EQ(shown(schema, {"SKU", "Region"}, {}, true), "api(5): Every unique-key column must map to a CSV header.");
}

}  // namespace
}  // namespace brv::commands::ravo::rows_import
