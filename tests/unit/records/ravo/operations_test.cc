/*
 * Checks the exact request bodies written for each RavoOperation alternative. body_of wraps an
 * operation in a RavoCliRequest and writes it compactly, so every expected string starts with the
 * operation object and its type tag. The case table fixes member order, which members are left out
 * when empty or absent, and the writing of numbers and string escapes. One test uses the tagged
 * descriptor to prove each variant has a case. Another walks the type descriptors reachable from
 * RavoCliRequest and checks that no member is written as null.
 */
#include "records/ravo/operations.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "records/field_table.h"
#include "records/record_writer.h"

namespace brv::records::operations_test {
namespace {

using nlohmann::json;

std::string body_of(RavoOperation operation) {
  // Wrapping puts the operation under an "operation" key, with the variant's tag written first as
  // "type".
  auto text = to_compact(RavoCliRequest{std::move(operation)});
  EXPECT_TRUE(text.ok());
  // On a write failure the body is empty and cannot equal any expected string, so the case fails
  // as well as the check above.
  return text.ok() ? *text : std::string();
}

DesiredTable sample_table() {
  // Arguments follow the declared column order: name, title, type, config, mutability and select
  // options.
  DesiredColumn name{"account_name", "Account name", ColumnType::Text, {}, ColumnMutability::ReadWrite, {}};
  DesiredColumn priority{"priority", "Priority", ColumnType::Select, {}, ColumnMutability::ReadOnly,
                         {{"high", "High", "red"}, {"low", "Low", std::nullopt}}};
  DesiredColumn owner{"owner", "Owner", ColumnType::Relation,
                      {EntityType::Collection, "c0ffee00-0000-4000-8000-000000000001"}, ColumnMutability::ReadOnly,
                      {}};
  // The last part is the unique constraints: one constraint over the single column account_name.
  return {"accounts", "Accounts", {{name, priority, owner}, {{{"account_name"}}}}};
}

// The compact form of sample_table: each column carries its mutability, account_name's empty
// config and options are left out, and low's missing color is dropped.
constexpr const char* kSampleTable =
    R"({"name":"accounts","title":"Accounts","schema":{"columns":[)"
    R"({"name":"account_name","title":"Account name","type":"text","mutability":"read_write"},)"
    R"({"name":"priority","title":"Priority","type":"select","mutability":"read_only",)"
    R"("selectOptions":[{"name":"high","title":"High","color":"red"},{"name":"low","title":"Low"}]},)"
    R"({"name":"owner","title":"Owner","type":"relation",)"
    R"("config":{"entity_type":"collection","id":"c0ffee00-0000-4000-8000-000000000001"},"mutability":"read_only"}],)"
    R"("uniqueConstraints":[{"columns":["account_name"]}]}})";

struct Case {
  const char* what;
  RavoOperation operation;
  std::string body;  // the whole request body
};

std::vector<Case> cases() {
  // The largest 64-bit value must come out with all 20 digits, 18446744073709551615, so a
  // generation is never rounded.
  const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  const std::string table = kSampleTable;
  // Values are filled out of order and with mixed-case keys. The applyRows case expects them in
  // byte order, where "Beta" precedes "alpha" because uppercase letters sort first, and the nested
  // object's keys are sorted as well.
  RowOperation unsorted{"upsert", {}, {}};
  unsorted.values["zeta"] = 1;
  unsorted.values["alpha"] = json::array({"x", nullptr});
  unsorted.values["Beta"] = json{{"b", 2}, {"a", 1.5}};
  unsorted.key["id"] = "r1";
  // Expected bodies fix a per-operation member order that is not alphabetical: for example,
  // tableId comes before name, and joinId before leftColumnId.
  return {
      {"getStatus holds only its type", GetStatusOperation{}, R"({"operation":{"type":"getStatus"}})"},
      {"first page: no cursor key", ListTablesOperation{}, R"({"operation":{"type":"listTables"}})"},
      {"next page", ListTablesOperation{"cur_2"}, R"({"operation":{"type":"listTables","cursor":"cur_2"}})"},
      {"getTableSchema", GetTableSchemaOperation{"tbl_1"},
       R"({"operation":{"type":"getTableSchema","tableId":"tbl_1"}})"},
      {"ensureModelView", EnsureModelViewOperation{"tbl_1"},
       R"({"operation":{"type":"ensureModelView","tableId":"tbl_1"}})"},
      {"planTable", PlanTableOperation{sample_table()},
       R"({"operation":{"type":"planTable","table":)" + table + "}}"},
      {"applyTable", ApplyTableOperation{sample_table(), "fp_cur", "fp_plan"},
       R"({"operation":{"type":"applyTable","table":)" + table +
           R"(,"expectedCurrentFingerprint":"fp_cur","planFingerprint":"fp_plan"}})"},
      {"listViews", ListViewsOperation{"tbl_1"}, R"({"operation":{"type":"listViews","tableId":"tbl_1"}})"},
      {"getView", GetViewOperation{"view_1"}, R"({"operation":{"type":"getView","viewId":"view_1"}})"},
      {"detachViewDataSource", DetachViewDataSourceOperation{"view_1"},
       R"({"operation":{"type":"detachViewDataSource","viewId":"view_1"}})"},
      {"addViewColumn: generation before name, empty config left out",
       AddViewColumnOperation{"view_1", 0, "notes", ColumnType::MultiSelect, {}},
       R"({"operation":{"type":"addViewColumn","viewId":"view_1","expectedViewGeneration":0,"name":"notes",)"
       R"("columnType":"multi_select"}})"},
      {"addViewColumn with a related collection",
       AddViewColumnOperation{"view_1", 3, "owner", ColumnType::ArrayRelation, {EntityType::Collection, "col_1"}},
       R"({"operation":{"type":"addViewColumn","viewId":"view_1","expectedViewGeneration":3,"name":"owner",)"
       R"("columnType":"array_relation","config":{"entity_type":"collection","id":"col_1"}}})"},
      {"removeViewColumn", RemoveViewColumnOperation{"view_1", "col_9", max},
       R"({"operation":{"type":"removeViewColumn","viewId":"view_1","columnId":"col_9",)"
       R"("expectedViewGeneration":18446744073709551615}})"},
      {"addViewJoin, nothing selected",
       AddViewJoinOperation{"view_1", "left_1", 7, JoinSourceSpecRavo{"tbl_2", "right_1", {}}},
       R"({"operation":{"type":"addViewJoin","viewId":"view_1","leftColumnId":"left_1","expectedViewGeneration":7,)"
       R"("source":{"type":"ravo","tableId":"tbl_2","rightColumnId":"right_1","selectedColumnIds":[]}}})"},
      {"getViewJoins", GetViewJoinsOperation{"view_1"},
       R"({"operation":{"type":"getViewJoins","viewId":"view_1"}})"},
      {"updateViewJoin: joinId before leftColumnId",
       UpdateViewJoinOperation{"view_1", "join_1", "left_1", 8,
                               JoinSourceSpecCollection{"col_1", "prop_1", {"prop_2", "prop_3"}}},
       R"({"operation":{"type":"updateViewJoin","viewId":"view_1","joinId":"join_1","leftColumnId":"left_1",)"
       R"("expectedViewGeneration":8,"source":{"type":"collection","collectionId":"col_1",)"
       R"("rightPropertyId":"prop_1","selectedPropertyIds":["prop_2","prop_3"]}}})"},
      {"removeViewJoin carries the generation", RemoveViewJoinOperation{"view_1", "join_1", 7},
       R"({"operation":{"type":"removeViewJoin","viewId":"view_1","joinId":"join_1","expectedViewGeneration":7}})"},
      {"addColumn: empty config and no options left out",
       AddColumnOperation{"tbl_1", "status", "Status", ColumnType::Text, {}, ColumnMutability::ReadOnly, {}},
       R"({"operation":{"type":"addColumn","tableId":"tbl_1","name":"status","title":"Status","columnType":"text",)"
       R"("mutability":"read_only"}})"},
      {"addColumn: a config with only an id",
       AddColumnOperation{"tbl_1", "owner", "Owner", ColumnType::Relation, {std::nullopt, "col_1"},
                          ColumnMutability::ReadWrite, {}},
       R"({"operation":{"type":"addColumn","tableId":"tbl_1","name":"owner","title":"Owner","columnType":"relation",)"
       R"("config":{"id":"col_1"},"mutability":"read_write"}})"},
      {"addColumn with options",
       AddColumnOperation{"tbl_1", "stage", "Stage", ColumnType::Select, {}, ColumnMutability::ReadWrite,
                          {{"a", "A", std::nullopt}, {"b", "B", "blue"}}},
       R"({"operation":{"type":"addColumn","tableId":"tbl_1","name":"stage","title":"Stage","columnType":"select",)"
       R"("mutability":"read_write","selectOptions":[{"name":"a","title":"A"},{"name":"b","title":"B","color":"blue"}]}})"},
      {"updateColumnTitle", UpdateColumnTitleOperation{"tbl_1", "col_1", "New title"},
       R"({"operation":{"type":"updateColumnTitle","tableId":"tbl_1","columnId":"col_1","title":"New title"}})"},
      {"removeColumn", RemoveColumnOperation{"tbl_1", "col_1"},
       R"({"operation":{"type":"removeColumn","tableId":"tbl_1","columnId":"col_1"}})"},
      {"queryRows: an empty request is {}", QueryRowsOperation{"tbl_1", {}},
       R"({"operation":{"type":"queryRows","tableId":"tbl_1","request":{}}})"},
      {"queryRows: only a limit", QueryRowsOperation{"tbl_1", {std::nullopt, {}, 50, std::nullopt, std::nullopt}},
       R"({"operation":{"type":"queryRows","tableId":"tbl_1","request":{"limit":50}}})"},
      {"queryViewRows: every part, in order",
       QueryViewRowsOperation{"view_1", {json{{"status", {{"eq", "open"}}}, {"and", json::array()}},
                                         {"name", "status"}, 10, "cur_1", 0}},
       R"({"operation":{"type":"queryViewRows","viewId":"view_1","request":{"query":{"and":[],"status":{"eq":"open"}},)"
       R"("columns":["name","status"],"limit":10,"cursor":"cur_1","offset":0}}})"},
      {"applyRows: no rows", ApplyRowsOperation{"tbl_1", {}},
       R"({"operation":{"type":"applyRows","tableId":"tbl_1","operations":[]}})"},
      {"applyRows: keys in byte order", ApplyRowsOperation{"tbl_1", {unsorted, RowOperation{"upsert", {}, {}}}},
       R"({"operation":{"type":"applyRows","tableId":"tbl_1","operations":[)"
       R"({"type":"upsert","key":{"id":"r1"},"values":{"Beta":{"a":1.5,"b":2},"alpha":["x",null],"zeta":1}},)"
       R"({"type":"upsert","key":{},"values":{}}]}})"},
      {"getColumnOptimization", GetColumnOptimizationOperation{"tbl_1", "col_1"},
       R"({"operation":{"type":"getColumnOptimization","tableId":"tbl_1","columnId":"col_1"}})"},
      {"optimizeColumn", OptimizeColumnOperation{"tbl_1", "col_1"},
       R"({"operation":{"type":"optimizeColumn","tableId":"tbl_1","columnId":"col_1"}})"},
      {"unoptimizeColumn", UnoptimizeColumnOperation{"tbl_1", "col_1"},
       R"({"operation":{"type":"unoptimizeColumn","tableId":"tbl_1","columnId":"col_1"}})"},
      {"getTableOptimizationContext", GetTableOptimizationContextOperation{"tbl_1"},
       R"({"operation":{"type":"getTableOptimizationContext","tableId":"tbl_1"}})"},
      {"text escapes, UTF-8 as it is", GetViewOperation{"q\"b\\s\n\t\x01\x1f é ✓"},
       R"({"operation":{"type":"getView","viewId":"q\"b\\s\n\t\u0001\u001f é ✓"}})"},
  };
}

// Each case compares the whole body, so any change in member order, omission or escaping fails the
// named case.
TEST(RavoOperations, WriteTheirExactBodies) {
  for (const Case& c : cases()) {
    EXPECT_EQ(body_of(c.operation), c.body) << c.what;
  }
}

TEST(RavoOperations, EveryOperationHasACase) {
  const TaggedDesc& desc = tagged_desc(static_cast<const RavoOperation*>(nullptr));
  // The count pins the number of RavoOperation alternatives, so adding one means raising it and
  // writing a case for it.
  ASSERT_EQ(desc.variants.size(), 25u);
  std::set<std::size_t> covered;
  // variant::index gives the alternative each case holds, and the loop reports any index with no
  // case by its tag.
  for (const Case& c : cases()) covered.insert(c.operation.index());
  for (std::size_t i = 0; i < desc.variants.size(); ++i) {
    EXPECT_TRUE(covered.count(i)) << "no case writes " << desc.variants[i].tag;
  }
}

// Request records are never written with null: every optional member that
// the records below reach is left out when absent.
void expect_no_null(const TypeDesc& type, std::set<const void*>& seen, const std::string& where) {
  // seen records each descriptor already visited, so a record reached twice, or one that refers to
  // itself, is checked once and the walk ends.
  auto record = [&](const RecordDesc& desc) {
    if (!seen.insert(&desc).second) return;
    for (const Field& f : desc.fields) {
      // Tag entries are skipped, as they are not members with a write rule of their own.
      if (f.is_tag()) continue;
      EXPECT_NE(f.write, Write::NullWhenAbsent) << desc.name << "." << f.name << " (" << where << ")";
      // Either omit rule is accepted for an optional, as long as it is not written as null when
      // absent.
      if (f.type->kind == Kind::Optional) {
        EXPECT_TRUE(f.write == Write::OmitWhenAbsent || f.write == Write::OmitWhenEmpty)
            << desc.name << "." << f.name;
      }
      // Recursion follows each field's type and carries the record and field name, so a failure
      // deep inside says where it was reached.
      expect_no_null(*f.type, seen, std::string(desc.name) + "." + std::string(f.name));
    }
  };
  switch (type.kind) {
    case Kind::Record: record(type.record()); break;
    case Kind::Tagged:
      // A tagged union is checked through each variant's record.
      for (const VariantDesc& v : type.tagged().variants) record(v.record());
      break;
    case Kind::Optional:
    // Optional and list types are unwrapped to their element, while maps and all other kinds end
    // the walk.
    case Kind::List:
      expect_no_null(*type.element, seen, where);
      break;
    default: break;
  }
}

TEST(RavoOperations, NoMemberIsEverWrittenAsNull) {
  std::set<const void*> seen;
  expect_no_null(kType<RavoCliRequest>, seen, "RavoCliRequest");
  // The lower bound shows the walk really reached the nested records rather than passing with
  // nothing checked.
  EXPECT_GT(seen.size(), 30u);  // the operations and the records nested in them
}

}  // namespace
}  // namespace brv::records::operations_test
