/*
 * Checks that each Ravo enumeration reads only its exact wire words, whether bare or as a
 * one-member object with a null value, and refuses anything else with the reader's error text and
 * position. It also checks that ColumnMutability has a second, hyphenated text for plan output.
 */
#include "records/ravo_enums.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "records/record_reader.h"

namespace brv::records {
namespace {

// "= <word>" or the error text.
template <class E>
std::string read_word(const std::string& text) {
  // read_bytes parses the whole text as one E; on success to_text turns the value back into its
  // word.
  auto read = read_bytes<E>(text);
  if (!read) return read.error().text();
  return "= " + std::string(to_text(*read));
}

TEST(RavoEnums, ReadTheirWordsAndRefuseOtherValues) {
  EXPECT_EQ(read_word<ColumnType>(R"("multi_select")"), "= multi_select");
  EXPECT_EQ(read_word<ColumnType>(R"("array_timestamp")"), "= array_timestamp");
  EXPECT_EQ(read_word<ColumnType>(R"("json")"), "= json");
  EXPECT_EQ(read_word<ColumnType>(R"("arraytimestamp")"),
            "unknown variant `arraytimestamp`, expected one of `text`, `number`, `checkbox`, `date`, `timestamp`, "
            "`select`, `multi_select`, `person`, `relation`, `json`, `array_text`, `array_number`, "
            "`array_checkbox`, `array_date`, `array_timestamp`, `array_person`, `array_relation` at line 1 column 16");
  // The object form reads the same as the bare word, but only with a null value; any other value
  // fails as "expected unit".
  EXPECT_EQ(read_word<SchemaObjectStatus>(R"({"active": null})"), "= active");
  EXPECT_EQ(read_word<SchemaObjectStatus>(R"({"active": 1})"),
            "invalid type: integer `1`, expected unit at line 1 column 12");
  // null and a bare number are refused at their first character; leading whitespace moves the
  // column, so " 3" fails at column 2.
  EXPECT_EQ(read_word<SchemaObjectStatus>("null"), "expected value at line 1 column 1");
  EXPECT_EQ(read_word<SchemaObjectStatus>(" 3"), "expected value at line 1 column 2");
  EXPECT_EQ(read_word<SchemaObjectStatus>(" "), "EOF while parsing a value at line 1 column 1");
  EXPECT_EQ(read_word<ColumnMutability>(R"("read-only")"),
            "unknown variant `read-only`, expected `read_only` or `read_write` at line 1 column 11");
  EXPECT_EQ(read_word<EntityType>(R"("Collection")"),
            "unknown variant `Collection`, expected `collection` at line 1 column 12");
}

TEST(RavoEnums, AnOptionalEntityTypeReadsNullAsNone) {
  // Inside std::optional, null reads as an empty value instead of failing as it does for the bare
  // enum.
  auto none = read_bytes<std::optional<EntityType>>(" null ");
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none->has_value());
  auto some = read_bytes<std::optional<EntityType>>(R"("collection")");
  ASSERT_TRUE(some.ok());
  EXPECT_EQ(*some, EntityType::Collection);
}

TEST(RavoEnums, PlanOutputHyphenatesTheMutability) {
  // The plan text differs from to_text only in the hyphen, and the reader accepts only the
  // underscore form, as the "read-only" row above shows.
  EXPECT_EQ(plan_mutability_text(ColumnMutability::ReadOnly), "read-only");
  EXPECT_EQ(plan_mutability_text(ColumnMutability::ReadWrite), "read-write");
  EXPECT_EQ(to_text(ColumnMutability::ReadOnly), "read_only");
}

}  // namespace
}  // namespace brv::records
