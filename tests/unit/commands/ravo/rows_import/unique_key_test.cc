/*
 * Checks the text that a unique key is reduced to before comparison. Integer, unsigned and
 * floating JSON numbers with the same double value give the same "number:" string, while values of
 * different type stay apart. Columns are sorted by name, nested object members are sorted, and
 * arrays keep their order.
 */
#include "commands/ravo/rows_import/unique_key.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace brv::commands::ravo::rows_import {
namespace {

// Wraps a single value as the key column "k".
std::string text_of(nlohmann::json value) { return unique_key_text({{"k", std::move(value)}}); }

TEST(UniqueKey, NumbersCompareAsDoubles) {
  EXPECT_EQ(text_of(1), R"([["k","number:3ff0000000000000"]])");
  EXPECT_EQ(text_of(1), text_of(1.0));
  EXPECT_EQ(text_of(std::uint64_t{1}), text_of(1.0));
  EXPECT_EQ(text_of(-0.0), text_of(0));
  // 2^53 and 2^53 + 1 both convert to the same double, so these two distinct integers give the
  // same key text.
  EXPECT_EQ(text_of(std::int64_t{9007199254740992}), text_of(std::int64_t{9007199254740993}));
  EXPECT_NE(text_of(1), text_of(2));
  EXPECT_NE(text_of(1), text_of("1"));
  EXPECT_NE(text_of("number:3ff0000000000000"), text_of(nullptr));
}

TEST(UniqueKey, OrdersColumnsAndNestedValues) {
  const std::map<std::string, nlohmann::json> key = {{"sku", "A-1"}, {"region", 1}};
  EXPECT_EQ(unique_key_text(key), R"([["region","number:3ff0000000000000"],["sku","A-1"]])");
  EXPECT_EQ(text_of(nlohmann::json::parse(R"({"b":[1,true],"a":null})")),
            R"([["k",{"a":null,"b":["number:3ff0000000000000",true]}]])");
}

}  // namespace
}  // namespace brv::commands::ravo::rows_import
