/*
 * Checks that BatchSize keeps a running byte count equal to the exact length of the apply-rows
 * body that api::ravo_request_body builds. For each table name, operations are added one at a
 * time: with() must predict the size before add() commits it. After clear(), the count must equal
 * the body of an empty batch. The operations mix integers, floats, negative zero, null, escapes,
 * non-ASCII text, control characters, arrays and objects, so any difference in encoding changes
 * the length.
 */
#include "commands/ravo/rows_import/batch_size.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/ravo_call.h"

namespace brv::commands::ravo::rows_import {
namespace {

// Builds an upsert keyed on "id" with a single "name" value. Both JSON values are moved in.
RowOperation upsert(nlohmann::json id, nlohmann::json name) {
  RowOperation operation;
  operation.type = "upsert";
  operation.key["id"] = std::move(id);
  operation.values["name"] = std::move(name);
  return operation;
}

// The running size must be the exact length of the body ravo_call posts.
TEST(BatchSize, EqualsThePostedBodyAsTheBatchGrows) {
  const std::vector<RowOperation> operations = {
      upsert(1, "plain"), upsert(2.5, "quote \" and \\ and \n"), upsert("k", "ünïcødé \u0001"),
      upsert(nullptr, nlohmann::json::array({1, "two", nullptr})), upsert(-0.0, nlohmann::json::object())};
  // The second table name contains quotes, so escaping the table id must also be counted.
  for (const std::string table : {"t1", "table \"odd\""}) {
    auto size = BatchSize::for_table(table);
    ASSERT_TRUE(size.ok());
    std::vector<RowOperation> batch;
    for (const RowOperation& operation : operations) {
      auto bytes = operation_bytes(operation);
      ASSERT_TRUE(bytes.ok());
      // Asked before add(), with() must already equal the length of the body that includes this
      // operation.
      const std::size_t predicted = size->with(*bytes);
      batch.push_back(operation);
      size->add(*bytes);
      auto body = api::ravo_request_body(records::RavoCliRequest{records::ApplyRowsOperation{table, batch}});
      ASSERT_TRUE(body.ok());
      EXPECT_EQ(predicted, body->size()) << *body;
      EXPECT_EQ(size->bytes(), body->size()) << *body;
    }
    size->clear();
    // After clear() the count falls back to the empty-batch body, not to zero, so the fixed
    // request overhead is kept.
    auto empty = api::ravo_request_body(records::RavoCliRequest{records::ApplyRowsOperation{table, {}}});
    EXPECT_EQ(size->bytes(), empty->size());
  }
}

}  // namespace
}  // namespace brv::commands::ravo::rows_import
