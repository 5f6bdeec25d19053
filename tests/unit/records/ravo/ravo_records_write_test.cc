// The pretty and compact JSON of the Ravo answer records: members in
// declared order, which absent members are written as null and which are
// left out, and the nested layouts.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "records/apps/sign_in.h"
#include "records/ravo/optimization_context.h"
#include "records/ravo/table_index.h"
#include "records/ravo/table_list.h"
#include "records/ravo/table_plan.h"
#include "records/ravo/table_schema.h"
#include "records/ravo/view.h"
#include "records/ravo/view_join.h"
#include "records/ravo/view_mutation.h"
#include "records/record_writer.h"

namespace brv::records {
namespace {

// Pins the exact bytes that to_pretty, to_compact and write_pretty_to produce for the Ravo answer
// records, by comparing each one against a hand-written expected string. Small builder functions
// (summary, column, query) make base records that the tests copy and change one member at a time,
// so each case shows the effect of that one member. Pretty text uses two-space indentation with
// one member per line, while compact text has no whitespace at all. The cases show members in
// declared order, which unset optional members become null and which are left out, and that nested
// records follow those rules at every depth.
TableSummary summary() { return {"t1", "accounts", "Accounts", "tbl_accounts", {}, SchemaObjectStatus::Active, {}, "2024-05-01"}; }

// Enum values are written as lower-case snake_case strings, so NotProvisioned becomes
// "not_provisioned". In the summary, the unset description and row count estimate are written as
// null rather than dropped.
TEST(RavoRecordsWrite, StatusAndTableSummaries) {
  EXPECT_EQ(*to_pretty(WorkspaceStatusResponse{WorkspaceStatus::NotProvisioned}),
            "{\n  \"status\": \"not_provisioned\"\n}");
  EXPECT_EQ(*to_pretty(summary()),
            "{\n"
            "  \"id\": \"t1\",\n"
            "  \"name\": \"accounts\",\n"
            "  \"title\": \"Accounts\",\n"
            "  \"physicalName\": \"tbl_accounts\",\n"
            "  \"description\": null,\n"
            "  \"status\": \"active\",\n"
            "  \"rowCountEstimate\": null,\n"
            "  \"updatedAt\": \"2024-05-01\"\n"
            "}");
  // The completion cache: a compact array, no whitespace anywhere.
  TableSummary described = summary();
  // The embedded quotes must come back escaped as \" in the compact text, so strings are not
  // copied raw.
  described.description = "All \"accounts\"";
  // This is the largest 64-bit unsigned value, which checks that the estimate is written in full
  // as an unsigned integer, with no sign flip and no floating-point form.
  described.row_count_estimate = 18446744073709551615u;
  // An empty vector is written as [] with no whitespace, not as null.
  EXPECT_EQ(*to_compact(std::vector<TableSummary>{}), "[]");
  EXPECT_EQ(*to_compact(std::vector<TableSummary>{summary(), described}),
            R"([{"id":"t1","name":"accounts","title":"Accounts","physicalName":"tbl_accounts","description":null,"status":"active","rowCountEstimate":null,"updatedAt":"2024-05-01"},)"
            R"({"id":"t1","name":"accounts","title":"Accounts","physicalName":"tbl_accounts","description":"All \"accounts\"","status":"active","rowCountEstimate":18446744073709551615,"updatedAt":"2024-05-01"}])");
}

// A relation column with no config and no select options. Its status is never set here but is
// written as "active", so that is the default.
SchemaColumn column() {
  SchemaColumn c;
  c.id = "c1";
  c.name = "owner";
  c.title = "Owner";
  c.physical_name = "col_owner";
  c.type = ColumnType::Relation;
  c.mutability = ColumnMutability::ReadWrite;
  return c;
}

// The config member is left out entirely when none of its parts are set, but the empty
// selectOptions vector is still written as [].
TEST(RavoRecordsWrite, ColumnLeavesOutAnEmptyConfiguration) {
  const std::string without =
      "{\n"
      "  \"id\": \"c1\",\n"
      "  \"name\": \"owner\",\n"
      "  \"title\": \"Owner\",\n"
      "  \"physicalName\": \"col_owner\",\n"
      "  \"type\": \"relation\",\n"
      "  \"mutability\": \"read_write\",\n"
      "  \"status\": \"active\",\n"
      "  \"selectOptions\": []\n"
      "}";
  EXPECT_EQ(*to_pretty(column()), without);
  SchemaColumn with = column();
  // Once config members are set, config appears between type and mutability, its declared place.
  // Its entity_type key stays snake_case, unlike the camelCase keys around it.
  with.config.entity_type = EntityType::Collection;
  with.config.id = "col1";
  with.select_options = {SelectOption{"o1", "high", "High", "red"}};
  const std::string with_text =
      "{\n"
      "  \"id\": \"c1\",\n"
      "  \"name\": \"owner\",\n"
      "  \"title\": \"Owner\",\n"
      "  \"physicalName\": \"col_owner\",\n"
      "  \"type\": \"relation\",\n"
      "  \"config\": {\n"
      "    \"entity_type\": \"collection\",\n"
      "    \"id\": \"col1\"\n"
      "  },\n"
      "  \"mutability\": \"read_write\",\n"
      "  \"status\": \"active\",\n"
      "  \"selectOptions\": [\n"
      "    {\n"
      "      \"id\": \"o1\",\n"
      "      \"name\": \"high\",\n"
      "      \"title\": \"High\",\n"
      "      \"color\": \"red\"\n"
      "    }\n"
      "  ]\n"
      "}";
  EXPECT_EQ(*to_pretty(with), with_text);
  // An ID that is present but empty is still a configuration.
  SchemaColumn empty_id = column();
  // An ID that is set but empty gives the config object one member. entity_type is still unset, so
  // it is left out inside that object.
  empty_id.config.id = "";
  EXPECT_EQ(*to_compact(empty_id.config), R"({"id":""})");
  // Only a substring is checked: the pretty text holds a config block that contains just the empty
  // id.
  EXPECT_NE(to_pretty(empty_id)->find("\"config\": {\n    \"id\": \"\"\n  }"), std::string::npos);
  // The column answer of a column operation writes the same bytes.
  MutationColumn mutation;
  // MutationColumn derives from SchemaColumn, and assigning through the base reference copies the
  // column's members into that base part. The expected text equals with_text, so in this state the
  // mutation record writes no extra members.
  static_cast<SchemaColumn&>(mutation) = with;
  EXPECT_EQ(*to_pretty(mutation), with_text);
}

// The plan writes every top-level and change member, with unset ones as null and the never-filled
// uniqueConstraintChanges as []. Inside the desired column and its select option, however, the
// unset config and color are left out.
TEST(RavoRecordsWrite, PlanWritesEveryMemberWithNulls) {
  TablePlanResponse plan;
  plan.current_fingerprint = "cur";
  plan.plan_fingerprint = "plan";
  plan.action = "update";
  // The fourth member, {}, is the empty configuration, which is missing from the desired column
  // below. The option's empty third member is its color.
  DesiredColumn desired{"prio", "Priority", ColumnType::Select, {}, ColumnMutability::ReadOnly,
                        {CreateSelectOption{"hi", "High", {}}}};
  // The change has no current column, so "current" is written as null before "desired".
  plan.changes = {TableSchemaPlanChange{"add", {}, desired}};
  plan.select_option_changes = {TableSelectOptionPlanChange{"recolor", "prio", CreateSelectOption{"hi", "High", "red"}, {}}};
  plan.destructive = true;
  EXPECT_EQ(*to_pretty(plan),
            "{\n"
            "  \"currentFingerprint\": \"cur\",\n"
            "  \"planFingerprint\": \"plan\",\n"
            "  \"action\": \"update\",\n"
            "  \"tableTitleChange\": null,\n"
            "  \"changes\": [\n"
            "    {\n"
            "      \"action\": \"add\",\n"
            "      \"current\": null,\n"
            "      \"desired\": {\n"
            "        \"name\": \"prio\",\n"
            "        \"title\": \"Priority\",\n"
            "        \"type\": \"select\",\n"
            "        \"mutability\": \"read_only\",\n"
            "        \"selectOptions\": [\n"
            "          {\n"
            "            \"name\": \"hi\",\n"
            "            \"title\": \"High\"\n"
            "          }\n"
            "        ]\n"
            "      }\n"
            "    }\n"
            "  ],\n"
            "  \"selectOptionChanges\": [\n"
            "    {\n"
            "      \"action\": \"recolor\",\n"
            "      \"columnName\": \"prio\",\n"
            "      \"current\": {\n"
            "        \"name\": \"hi\",\n"
            "        \"title\": \"High\",\n"
            "        \"color\": \"red\"\n"
            "      },\n"
            "      \"desired\": null\n"
            "    }\n"
            "  ],\n"
            "  \"uniqueConstraintChanges\": [],\n"
            "  \"destructive\": true\n"
            "}");
  // A one-member record still turns its name into a camelCase key, here tableId.
  EXPECT_EQ(*to_compact(TableApplyResponse{"t9"}), R"({"tableId":"t9"})");
}

// The filter is raw JSON whose keys are parsed in the order status, then and. The second sort
// direction is not a known word and is passed through unchanged, so directions are free text to
// the writer.
ViewQuery query() {
  ViewQuery q;
  q.filter = nlohmann::json::parse(R"({"status":{"eq":"open"},"and":[1,2]})");
  q.sorts = {ViewSort{"c1", "asc"}, ViewSort{"c2", "Down!"}};
  return q;
}

// The filter keys come out sorted, with and before status, because nlohmann::json objects keep
// their keys in sorted order rather than parse order. The sorts keep their vector order.
const char* const kQueryPretty =
    "{\n"
    "  \"filter\": {\n"
    "    \"and\": [\n"
    "      1,\n"
    "      2\n"
    "    ],\n"
    "    \"status\": {\n"
    "      \"eq\": \"open\"\n"
    "    }\n"
    "  },\n"
    "  \"sorts\": [\n"
    "    {\n"
    "      \"columnId\": \"c1\",\n"
    "      \"direction\": \"asc\"\n"
    "    },\n"
    "    {\n"
    "      \"columnId\": \"c2\",\n"
    "      \"direction\": \"Down!\"\n"
    "    }\n"
    "  ]\n"
    "}";

TEST(RavoRecordsWrite, ViewQueryInItsThreeForms) {
  EXPECT_EQ(*to_pretty(query()), kQueryPretty);
  EXPECT_EQ(*to_compact(query()),
            R"({"filter":{"and":[1,2],"status":{"eq":"open"}},"sorts":[{"columnId":"c1","direction":"asc"},{"columnId":"c2","direction":"Down!"}]})");
  // A default query writes a null filter but an empty sorts array, in both the compact and the
  // pretty form.
  EXPECT_EQ(*to_compact(ViewQuery{}), R"({"filter":null,"sorts":[]})");
  EXPECT_EQ(*to_pretty(ViewQuery{}), "{\n  \"filter\": null,\n  \"sorts\": []\n}");
  // Straight to a stream: the same bytes as the pretty text.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), &std::fclose);
  ASSERT_TRUE(file);
  // The call returns a status object rather than text, so success is checked with ok().
  ASSERT_TRUE(write_pretty_to(file.get(), query()).ok());
  // Writing leaves the file position at the end, so the file must be rewound before it is read
  // back.
  std::rewind(file.get());
  std::string streamed;
  // fgetc returns an int so that EOF stays distinct from every byte value. Each byte is narrowed
  // to char only after that check.
  for (int ch; (ch = std::fgetc(file.get())) != EOF;) streamed.push_back(static_cast<char>(ch));
  EXPECT_EQ(streamed, kQueryPretty);
}

TEST(RavoRecordsWrite, ViewGetWritesNullQueryBetweenViewAndColumns) {
  ViewGetResponse view;
  // This is positional initialisation. The empty title and external owner become null in the
  // written view, and generation 7 is written as a bare number.
  view.view = ViewSummary{"v1", "t1", "all", {}, ViewRole::Default, 7, {}, true, true, "u"};
  ViewSchemaColumn c;
  c.id = "c1";
  c.name = "n";
  // The column has no physical name and no mutability set. physicalName is written as null, and
  // mutability falls back to read_only.
  c.type = ColumnType::ArrayText;
  c.source = ViewColumnSource::CollectionJoin;
  view.columns = {c};
  // The query member is never set, and it sits between view and columns as null rather than being
  // dropped.
  EXPECT_EQ(*to_pretty(view),
            "{\n"
            "  \"view\": {\n"
            "    \"id\": \"v1\",\n"
            "    \"tableId\": \"t1\",\n"
            "    \"name\": \"all\",\n"
            "    \"title\": null,\n"
            "    \"role\": \"default\",\n"
            "    \"generation\": 7,\n"
            "    \"externalOwnerId\": null,\n"
            "    \"queryAddressable\": true,\n"
            "    \"sqlAddressable\": true,\n"
            "    \"updatedAt\": \"u\"\n"
            "  },\n"
            "  \"query\": null,\n"
            "  \"columns\": [\n"
            "    {\n"
            "      \"id\": \"c1\",\n"
            "      \"name\": \"n\",\n"
            "      \"physicalName\": null,\n"
            "      \"type\": \"array_text\",\n"
            "      \"source\": \"collection_join\",\n"
            "      \"mutability\": \"read_only\"\n"
            "    }\n"
            "  ]\n"
            "}");
  // The views list prints as a bare array of its views.
  EXPECT_EQ(*to_pretty(ViewListResponse{}.views), "[]");
}

TEST(RavoRecordsWrite, TaggedAnswersStartWithTheirTag) {
  // The variant alternative held picks the status tag, and the tag comes before that alternative's
  // own members. Detached carries three IDs, while alreadyDetached carries only the view ID.
  EXPECT_EQ(*to_pretty(ViewDataSourceDetachResponse{ViewDataSourceDetached{"v", "s", "c"}}),
            "{\n  \"status\": \"detached\",\n  \"viewId\": \"v\",\n  \"syncId\": \"s\",\n  \"collectionId\": \"c\"\n}");
  EXPECT_EQ(*to_pretty(ViewDataSourceDetachResponse{ViewDataSourceAlreadyDetached{"v"}}),
            "{\n  \"status\": \"alreadyDetached\",\n  \"viewId\": \"v\"\n}");
  // The join source is tagged too, with its type first. Join columns leave out their unset
  // members, so jc1 writes only its id, and jc2 adds columnId.
  SavedViewJoin join{"j1", "c1", "left", SavedJoinSourceCollection{"col", "p1"},
                     {SavedJoinColumn{"jc1", {}, {}}, SavedJoinColumn{"jc2", "c9", {}}}};
  EXPECT_EQ(*to_pretty(join),
            "{\n"
            "  \"id\": \"j1\",\n"
            "  \"leftColumnId\": \"c1\",\n"
            "  \"joinType\": \"left\",\n"
            "  \"source\": {\n"
            "    \"type\": \"collection\",\n"
            "    \"collectionId\": \"col\",\n"
            "    \"rightPropertyId\": \"p1\"\n"
            "  },\n"
            "  \"columns\": [\n"
            "    {\n"
            "      \"id\": \"jc1\"\n"
            "    },\n"
            "    {\n"
            "      \"id\": \"jc2\",\n"
            "      \"columnId\": \"c9\"\n"
            "    }\n"
            "  ]\n"
            "}");
  EXPECT_EQ(*to_compact(ViewJoinMutationResponse{"j1", JoinSourceType::Collection, "v1", 4}),
            R"({"joinId":"j1","sourceType":"collection","viewId":"v1","viewGeneration":4})");
  // A generation of zero is still written, so zero is not treated as absent.
  EXPECT_EQ(*to_compact(ViewColumnMutationResponse{"c", "v", 0}), R"({"columnId":"c","viewId":"v","viewGeneration":0})");
  EXPECT_EQ(*to_compact(EnsureModelViewResponse{"t", "v"}), R"({"tableId":"t","viewId":"v"})");
}

TEST(RavoRecordsWrite, IndexesLeaveOutAbsentMembers) {
  // The sixth member is left empty and does not appear in the text, so nullsPosition follows
  // target directly.
  TableIndexColumn key{"c1", "n", "N", ColumnType::Text, IndexColumnTarget::OptionSortKey, {}, NullsPosition::First};
  EXPECT_EQ(*to_pretty(key),
            "{\n"
            "  \"id\": \"c1\",\n"
            "  \"name\": \"n\",\n"
            "  \"title\": \"N\",\n"
            "  \"type\": \"text\",\n"
            "  \"target\": \"option_sort_key\",\n"
            "  \"nullsPosition\": \"first\"\n"
            "}");
  // The index's unset first member is left out, so the entry starts at name, while ready false is
  // still written.
  ColumnOptimization optimization{"t", "c", false, {ColumnOptimizationIndex{{}, "idx", "gin", "value", "building"}}};
  EXPECT_EQ(*to_pretty(optimization),
            "{\n"
            "  \"tableId\": \"t\",\n"
            "  \"columnId\": \"c\",\n"
            "  \"ready\": false,\n"
            "  \"indexes\": [\n"
            "    {\n"
            "      \"name\": \"idx\",\n"
            "      \"accessMethod\": \"gin\",\n"
            "      \"target\": \"value\",\n"
            "      \"status\": \"building\"\n"
            "    }\n"
            "  ]\n"
            "}");
}

// In the view, unset optional members (title, filterOperator) are written as null, empty vectors
// as [], and the unset unresolvedFilterCount as 0.
TEST(RavoRecordsWrite, OptimizationContextLayout) {
  TableOptimizationContextResponse context;
  context.table = {"t", "n", "T"};
  // The compatible index types are a list of enum values, written as an array of lower-case
  // strings in vector order.
  context.columns = {OptimizationColumn{"c", "n", "T", "p", ColumnType::Number, {IndexType::Btree, IndexType::Gin}}};
  OptimizationView view;
  view.id = "v";
  view.name = "n";
  view.column_metadata_availability = ColumnMetadataAvailability::Unavailable;
  view.filters = {OptimizationFilter{"c", "gt"}};
  // OptimizationSort is built from a column ID and direction pair, and the last check shows it
  // writes exactly like a ViewSort.
  view.sorts = {OptimizationSort{{"c", "desc"}}};
  view.unresolved_sort_count = 3;
  context.views = {view};
  // The usage filters are given as lt then eq but written as eq then lt, in key order. The empty
  // sorts member is written as {}, an object rather than an array.
  context.column_usage = {OptimizationColumnUsage{"c", {{"lt", 1}, {"eq", 2}}, {}, {"v"}}};
  EXPECT_EQ(*to_pretty(context),
            "{\n"
            "  \"table\": {\n"
            "    \"id\": \"t\",\n"
            "    \"name\": \"n\",\n"
            "    \"title\": \"T\"\n"
            "  },\n"
            "  \"columns\": [\n"
            "    {\n"
            "      \"id\": \"c\",\n"
            "      \"name\": \"n\",\n"
            "      \"title\": \"T\",\n"
            "      \"physicalName\": \"p\",\n"
            "      \"type\": \"number\",\n"
            "      \"compatibleIndexTypes\": [\n"
            "        \"btree\",\n"
            "        \"gin\"\n"
            "      ]\n"
            "    }\n"
            "  ],\n"
            "  \"indexes\": [],\n"
            "  \"views\": [\n"
            "    {\n"
            "      \"id\": \"v\",\n"
            "      \"name\": \"n\",\n"
            "      \"title\": null,\n"
            "      \"columnMetadataAvailability\": \"unavailable\",\n"
            "      \"columns\": [],\n"
            "      \"filterOperator\": null,\n"
            "      \"filters\": [\n"
            "        {\n"
            "          \"columnId\": \"c\",\n"
            "          \"operator\": \"gt\"\n"
            "        }\n"
            "      ],\n"
            "      \"sorts\": [\n"
            "        {\n"
            "          \"columnId\": \"c\",\n"
            "          \"direction\": \"desc\"\n"
            "        }\n"
            "      ],\n"
            "      \"unresolvedFilterCount\": 0,\n"
            "      \"unresolvedSortCount\": 3\n"
            "    }\n"
            "  ],\n"
            "  \"columnUsage\": [\n"
            "    {\n"
            "      \"columnId\": \"c\",\n"
            "      \"filters\": {\n"
            "        \"eq\": 2,\n"
            "        \"lt\": 1\n"
            "      },\n"
            "      \"sorts\": {},\n"
            "      \"viewIds\": [\n"
            "        \"v\"\n"
            "      ]\n"
            "    }\n"
            "  ]\n"
            "}");
  // A view's optimisation sort prints exactly as a view sort.
  EXPECT_EQ(*to_pretty(OptimizationSort{{"c", "x"}}), *to_pretty(ViewSort{"c", "x"}));
}

}  // namespace
}  // namespace brv::records
