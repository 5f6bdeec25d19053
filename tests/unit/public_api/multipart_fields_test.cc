/*
 * Tests how a JSON object body becomes multipart form fields. Nested objects and arrays flatten
 * into bracketed names, scalars become text, and the fields come out sorted by name.
 */
#include "public_api/multipart_fields.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace brv::public_api {
namespace {

TEST(MultipartBodyTest, FlattensNestedValuesAndSortsByName) {
  auto body = nlohmann::json::parse(R"({"b":1,"a":{"y":true,"x":[null,2.5]}})");
  auto fields = multipart_body(body);
  ASSERT_TRUE(fields);
  // Nesting becomes name[key][index], and null, booleans and numbers keep their JSON text.
  EXPECT_EQ(*fields, (MultipartFields{{"a[x][0]", "null"}, {"a[x][1]", "2.5"}, {"a[y]", "true"}, {"b", "1"}}));
}

TEST(MultipartBodyTest, PositionsCompareAsTextAndStringsAreSentBare) {
  nlohmann::json items = nlohmann::json::array();
  for (int i = 0; i < 11; ++i) items.push_back(i);
  nlohmann::json body = {{"items", items}, {"s", "a \"quoted\"\ntext"}, {"e", nlohmann::json::array()},
                         {"o", nlohmann::json::object()}, {"f", false}, {"n", -3}};
  auto fields = multipart_body(body);
  ASSERT_TRUE(fields);
  // Names compare as plain text. In items[10] against items[1] the 0 sorts before ], so items[10]
  // comes right after items[0]. The empty array e and the empty object o give no fields.
  MultipartFields expected = {{"f", "false"}, {"items[0]", "0"}, {"items[10]", "10"}, {"items[1]", "1"}};
  for (int i = 2; i < 10; ++i) expected.push_back({"items[" + std::to_string(i) + "]", std::to_string(i)});
  expected.push_back({"n", "-3"});
  // Strings are sent bare, without JSON quotes or escapes, so their quotes and newlines stay as
  // written.
  expected.push_back({"s", "a \"quoted\"\ntext"});
  EXPECT_EQ(*fields, expected);
}

TEST(MultipartBodyTest, NoBodyGivesNoFields) {
  auto fields = multipart_body(std::nullopt);
  ASSERT_TRUE(fields);
  EXPECT_TRUE(fields->empty());
}

TEST(MultipartBodyTest, RefusesEveryTopLevelValueButAnObject) {
  // Every top-level value other than an object is refused with an Api error and exit code 5.
  for (const char* text : {"null", "true", "1", "\"x\"", "[1]"}) {
    auto fields = multipart_body(nlohmann::json::parse(text));
    ASSERT_FALSE(fields) << text;
    EXPECT_EQ(fields.error().kind(), CliError::Kind::Api);
    EXPECT_EQ(fields.error().message(), "Multipart uploads require a top-level JSON object body.");
    EXPECT_EQ(fields.error().hint(),
              "Pass fields such as `{\"part_number\":\"1\"}` on stdin, or use inline inputs like `part_number=1`.");
    EXPECT_EQ(error::exit_code(fields.error()), 5);
  }
}

}  // namespace
}  // namespace brv::public_api
