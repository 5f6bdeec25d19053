// Reading the Ravo answer records: one table of answer bodies and what each
// reads as (written back compactly) or the exact error with its position.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../workers/read_case.h"
#include "records/apps/sign_in.h"
#include "records/ravo/optimization_context.h"
#include "records/ravo/row_apply.h"
#include "records/ravo/table_declaration.h"
#include "records/ravo/table_index.h"
#include "records/ravo/table_list.h"
#include "records/ravo/table_plan.h"
#include "records/ravo/table_schema.h"
#include "records/ravo/view.h"
#include "records/ravo/view_join.h"
#include "records/ravo/view_mutation.h"

namespace brv::records::ravo_records_read_test {
namespace {

using test::read_shown;
using Reader = std::function<std::string(std::string_view)>;

// Maps each name used in a row's record field to a reader for one record type; the reader turns a
// body into "= " followed by the record written back compactly, or into the error text, as the
// expected strings in kCases show. Some names read the same JSON under different roots: "Summary"
// reads one TableSummary and "Summaries" a vector of them, while "Mutation" reads the COL body
// through MutationColumn, whose errors name that type. A name that is not a key here makes at()
// throw std::out_of_range in the tests below.
const std::map<std::string, Reader>& readers() {
  // A function-local static is built on the first call only, and the language makes that first
  // initialisation happen once even across threads; later calls reuse it, so the per-row lookups
  // in the three tests do not rebuild thirty-eight std::function objects. In an initializer list,
  // a repeated key keeps its first entry and silently drops the later one, so a second reader
  // under an existing name would never run. Being a std::map, it is iterated in name order, which
  // is the order EveryReaderHasACase reports unused names.
  static const std::map<std::string, Reader> r = {
      {"Status", read_shown<WorkspaceStatusResponse>},
      {"Summary", read_shown<TableSummary>},
      {"Summaries", read_shown<std::vector<TableSummary>>},
      {"TableList", read_shown<TableListResponse>},
      {"Schema", read_shown<TableSchemaResponse>},
      {"Column", read_shown<SchemaColumn>},
      {"Mutation", read_shown<MutationColumn>},
      {"Option", read_shown<SelectOption>},
      {"Plan", read_shown<TablePlanResponse>},
      {"TitleChange", read_shown<TableTitlePlanChange>},
      {"ColumnChange", read_shown<TableSchemaPlanChange>},
      {"OptionChange", read_shown<TableSelectOptionPlanChange>},
      {"Desired", read_shown<DesiredColumn>},
      {"CreateOption", read_shown<CreateSelectOption>},
      {"Config", read_shown<ColumnConfig>},
      {"Apply", read_shown<TableApplyResponse>},
      {"ApplyRows", read_shown<ApplyRowsResponse>},
      {"ViewList", read_shown<ViewListResponse>},
      {"View", read_shown<ViewSummary>},
      {"ViewGet", read_shown<ViewGetResponse>},
      {"ViewColumn", read_shown<ViewSchemaColumn>},
      {"ViewQuery", read_shown<ViewQuery>},
      {"ViewColumnMutation", read_shown<ViewColumnMutationResponse>},
      {"ModelView", read_shown<EnsureModelViewResponse>},
      {"Detach", read_shown<ViewDataSourceDetachResponse>},
      {"Joins", read_shown<ViewJoinsResponse>},
      {"Join", read_shown<SavedViewJoin>},
      {"JoinColumn", read_shown<SavedJoinColumn>},
      {"JoinSource", read_shown<SavedJoinSource>},
      {"JoinMutation", read_shown<ViewJoinMutationResponse>},
      {"Index", read_shown<TableIndex>},
      {"IndexColumn", read_shown<TableIndexColumn>},
      {"Optimization", read_shown<ColumnOptimization>},
      {"OptimizationIndex", read_shown<ColumnOptimizationIndex>},
      {"Context", read_shown<TableOptimizationContextResponse>},
      {"OptView", read_shown<OptimizationView>},
      {"OptColumn", read_shown<OptimizationColumn>},
      {"Usage", read_shown<OptimizationColumnUsage>},
  };
  // The reference stays valid until the program ends, since the map has static storage duration;
  // each caller uses it for a single at() call or a single walk over its entries.
  return r;
}

// One row of the table: which reader to use, the body handed to it, and the exact text that reader
// must return. Each row is read on its own, and the tests only compare strings, so rows can be
// reordered or added without touching the tests.
struct Case {
  // The key into readers(); at() converts it to std::string for the lookup, and
  // EveryReaderHasACase compares it with a std::string name by content rather than by pointer, so
  // a string literal is enough here.
  const char* record;
  // The raw body, whitespace and trailing text included; it is passed as it stands, so a body such
  // as {"tables":[],"hasMore":false} x fails with trailing characters instead of reading the
  // object and ignoring the rest.
  std::string input;
  // Either "= " followed by the compact record, or an error message. Most errors end in "at line L
  // column C"; some for tagged choices, such as Detach and JoinSource, carry no position. The "= "
  // prefix is the only thing WrittenRecordsReadBack uses to tell a read record from an error, so
  // an error text must never begin with those two characters.
  std::string expected;
};

// Bodies used more than once, and how they are written back.
#define TS R"("id":"t1","name":"n","title":"T","physicalName":"p","status":"active","updatedAt":"u")"
// How TS writes back: the optional description and rowCountEstimate, absent from TS, are written
// as null, and every member takes a fixed place, description after physicalName and
// rowCountEstimate after status, whatever order the body used. The Summary row with an extra
// nested member also writes as TS_OUT, since unknown members of a summary are dropped on reading.
// rowCountEstimate accepts 0 up to 18446744073709551615 and refuses -1 and 1.5.
#define TS_OUT \
  R"({"id":"t1","name":"n","title":"T","physicalName":"p","description":null,"status":"active","rowCountEstimate":null,"updatedAt":"u"})"
// A schema column with every required member and no config. selectOptions is required even when
// empty: the row that leaves it out fails with missing field `selectOptions`. The same values in
// array form, ["c1","n","T","p","text",{},"read_only","active",[]], read as the same column, with
// the sixth slot holding the config, and an array of five fails with invalid length.
#define COL R"("id":"c1","name":"n","title":"T","physicalName":"p","type":"text","mutability":"read_only","status":"active","selectOptions":[])"
// COL_OUT is COL in braces, so a column with no config writes no config member at all. A body with
// "config":{}, or with both config members null, also writes back as COL_OUT, while "config":null
// is refused with expected struct ColumnConfig. Leaving config out on writing is therefore what
// keeps these rows readable again in WrittenRecordsReadBack.
#define COL_OUT R"({"id":"c1","name":"n","title":"T","physicalName":"p","type":"text","mutability":"read_only","status":"active","selectOptions":[]})"
// The three leading members shared by every object-form Plan row; the rows then add changes,
// selectOptionChanges and destructive, which are required. tableTitleChange and
// uniqueConstraintChanges may be left out and are written back as null and [] respectively, but an
// explicit null for uniqueConstraintChanges is refused as not a sequence. Unlike a column's
// config, both are always written, so a plan's output has eight members, the length its array form
// requires.
#define PLAN3 R"("currentFingerprint":"c","planFingerprint":"p","action":"update")"
// A view summary with its required members; title and externalOwnerId are left out. generation is
// an unsigned 64-bit count: 18446744073709551615 is kept, while -1 and 1.5 are refused, and role
// accepts only the lowercase words default and custom.
#define VS R"("id":"v1","tableId":"t1","name":"n","role":"custom","generation":3,"queryAddressable":true,"sqlAddressable":false,"updatedAt":"u")"
// How VS writes back: title is written as null after name and externalOwnerId as null after
// generation, so the output always has ten members. That is the length the array form of
// ViewSummary expects, and a nine-element array is refused with invalid length 9. ViewGet and
// Joins rows nest VS and expect VS_OUT in its place, and a ViewGet body without a query is written
// with "query":null.
#define VS_OUT \
  R"({"id":"v1","tableId":"t1","name":"n","title":null,"role":"custom","generation":3,"externalOwnerId":null,"queryAddressable":true,"sqlAddressable":false,"updatedAt":"u"})"
// A view column without physicalName or config. Written back it gains "physicalName":null between
// name and type, while an empty config object is dropped and a config with members is written
// between type and source, as the ViewColumn rows show. source takes only base, join,
// collection_join or view_column, in lowercase.
#define VCOL R"("id":"c1","name":"n","type":"relation","source":"join","mutability":"read_write")"
// An index with every required member and no errorCode. IDX alone and IDX with "errorCode":null
// both write back as IDX_OUT, with no errorCode member, while a string errorCode is written
// between physicalState and createdAt. indexType takes only btree, gin, trigram or
// option_sort_key, and physicalState also reads the one-member object form {"building":null}.
#define IDX R"("id":"i1","tableId":"t1","columns":[],"name":"n","indexType":"gin","accessMethod":"gin","status":"ok","summaryStatus":"ready","generation":2,"physicalState":"ready","createdAt":"c","updatedAt":"u")"
// IDX_OUT is IDX in braces: IDX already lists its members in the order the writer uses. The
// Context row nests IDX in its indexes array and expects IDX_OUT there as well.
#define IDX_OUT R"({"id":"i1","tableId":"t1","columns":[],"name":"n","indexType":"gin","accessMethod":"gin","status":"ok","summaryStatus":"ready","generation":2,"physicalState":"ready","createdAt":"c","updatedAt":"u"})"
// An optimisation view lacking unresolvedSortCount, which is required: "{" OV "}" fails with
// missing field `unresolvedSortCount`, so every row that reads successfully appends it. title and
// filterOperator may be absent and are written back as null in their places. Both counts are
// unsigned, so -3 and 0.5 are refused.
#define OV R"("id":"v1","name":"n","columnMetadataAvailability":"partial","columns":[],"filters":[],"sorts":[],"unresolvedFilterCount":0)"

// clang-format off
const Case kCases[] = {
  // --- Workspace status
  {"Status", R"({"status":"ready"})", R"(= {"status":"ready"})"},
  {"Status", R"({"status":{"not_provisioned":null}})", R"(= {"status":"not_provisioned"})"},
  {"Status", R"({"status":"Ready"})", R"(unknown variant `Ready`, expected one of `not_provisioned`, `provisioning`, `ready`, `failed` at line 1 column 17)"},
  {"Status", R"({})", R"(missing field `status` at line 1 column 2)"},

  // --- Table summaries and pages
  {"Summary", "{" TS "}", "= " TS_OUT},
  {"Summary", "{" TS R"(,"description":"d","rowCountEstimate":18446744073709551615})",
   R"(= {"id":"t1","name":"n","title":"T","physicalName":"p","description":"d","status":"active","rowCountEstimate":18446744073709551615,"updatedAt":"u"})"},
  {"Summary", "{" TS R"(,"description":null,"rowCountEstimate":0,"extra":{"a":[1,{"b":null}]}})",
   R"(= {"id":"t1","name":"n","title":"T","physicalName":"p","description":null,"status":"active","rowCountEstimate":0,"updatedAt":"u"})"},
  {"Summary", "{" TS R"(,"rowCountEstimate":-1})", R"(invalid value: integer `-1`, expected u64 at line 1 column 108)"},
  {"Summary", "{" TS R"(,"rowCountEstimate":1.5})", R"(invalid type: floating point `1.5`, expected u64 at line 1 column 109)"},
  {"Summary", R"({"id":"t","title":"T","physicalName":"p","status":"active"})", R"(missing field `name` at line 1 column 59)"},
  {"Summary", "{" TS R"(,"id":"t2"})", R"(duplicate field `id` at line 1 column 91)"},
  {"Summary", R"({"id":"t1","name":"n","title":"T","physicalName":"p","status":"not_provisioned","updatedAt":"u"})", R"(unknown variant `not_provisioned`, expected one of `provisioning`, `active`, `error`, `archived` at line 1 column 79)"},
  {"Summary", R"("t1")", R"(invalid type: string "t1", expected struct TableSummary at line 1 column 4)"},
  {"Summaries", "[]", "= []"},
  {"Summaries", "[{" TS "}]", "= [" TS_OUT "]"},
  {"TableList", R"({"tables":[],"hasMore":false})", R"(= {"tables":[],"nextCursor":null,"hasMore":false})"},
  {"TableList", R"({"tables":[{)" TS R"(}],"nextCursor":"k","hasMore":true})", R"(= {"tables":[)" TS_OUT R"(],"nextCursor":"k","hasMore":true})"},
  {"TableList", R"({"tables":[]})", R"(missing field `hasMore` at line 1 column 13)"},
  {"TableList", R"({"tables":null,"hasMore":false})", R"(invalid type: null, expected a sequence at line 1 column 14)"},
  {"TableList", R"([[],null])", R"(invalid length 2, expected struct TableListResponse with 3 elements at line 1 column 9)"},
  {"TableList", R"([[],null,true])", R"(= {"tables":[],"nextCursor":null,"hasMore":true})"},
  {"TableList", R"([[],null,true,1])", R"(trailing characters at line 1 column 14)"},
  {"TableList", R"({"tables":[{"id":"t"}],"hasMore":false})", R"(missing field `name` at line 1 column 21)"},
  {"TableList", R"({"tables":[],"hasMore":false} x)", R"(trailing characters at line 1 column 31)"},

  // --- Table schema and columns
  {"Column", "{" COL "}", "= " COL_OUT},
  {"Column", "{" COL R"(,"config":{}})", "= " COL_OUT},
  {"Column", "{" COL R"(,"config":null})", R"(invalid type: null, expected struct ColumnConfig at line 1 column 142)"},
  {"Column", "{" COL R"(,"config":{"id":"c9"}})",
   R"(= {"id":"c1","name":"n","title":"T","physicalName":"p","type":"text","config":{"id":"c9"},"mutability":"read_only","status":"active","selectOptions":[]})"},
  {"Column", "{" COL R"(,"config":{"id":"c9","entity_type":"collection"}})",
   R"(= {"id":"c1","name":"n","title":"T","physicalName":"p","type":"text","config":{"entity_type":"collection","id":"c9"},"mutability":"read_only","status":"active","selectOptions":[]})"},
  {"Column", "{" COL R"(,"config":{"entity_type":null,"id":null}})", "= " COL_OUT},
  {"Column", "{" COL R"(,"config":{"entityType":"collection"}})", R"(unknown field `entityType`, expected `entity_type` or `id` at line 1 column 151)"},
  {"Column", R"({"id":"c","name":"n","title":"T","physicalName":"p","mutability":"read_only","selectOptions":[]})", R"(missing field `type` at line 1 column 96)"},
  {"Column", R"({"id":"c","name":"n","title":"T","physicalname":"p","type":"text","mutability":"read_only","status":"active","selectOptions":[]})", R"(missing field `physicalName` at line 1 column 128)"},
  {"Column", R"({"id":"c","name":"n","title":"T","physicalName":"p","type":"text","mutability":"read_only","status":"active"})", R"(missing field `selectOptions` at line 1 column 109)"},
  {"Column", R"({"id":"c","name":"n","title":"T","physicalName":"p","type":"multi-select","mutability":"read_only","status":"active","selectOptions":[]})", R"(unknown variant `multi-select`, expected one of `text`, `number`, `checkbox`, `date`, `timestamp`, `select`, `multi_select`, `person`, `relation`, `json`, `array_text`, `array_number`, `array_checkbox`, `array_date`, `array_timestamp`, `array_person`, `array_relation` at line 1 column 73)"},
  {"Column", R"({"id":"c","name":"n","title":"T","physicalName":"p","type":"text","mutability":"read-only","status":"active","selectOptions":[]})", R"(unknown variant `read-only`, expected `read_only` or `read_write` at line 1 column 90)"},
  {"Column", R"(["c1","n","T","p","text",{},"read_only","active",[]])", "= " COL_OUT},
  {"Column", R"(["c1","n","T","p","text"])", R"(invalid length 6, expected struct SchemaColumn with 9 elements at line 1 column 25)"},
  {"Column", R"(["","","","","json",{"id":""},"read_write","error",[{"id":"","name":"","title":"","color":""}]])",
   R"(= {"id":"","name":"","title":"","physicalName":"","type":"json","config":{"id":""},"mutability":"read_write","status":"error","selectOptions":[{"id":"","name":"","title":"","color":""}]})"},
  {"Mutation", "{" COL "}", "= " COL_OUT},
  {"Mutation", R"("c1")", R"(invalid type: string "c1", expected struct MutationColumn at line 1 column 4)"},
  {"Mutation", R"(["c1","n","T","p","text"])", R"(invalid length 6, expected struct MutationColumn with 9 elements at line 1 column 25)"},
  {"Option", R"({"id":"o","name":"hi","title":"High"})", R"(missing field `color` at line 1 column 37)"},
  {"Schema", R"({"table":{"id":"t","name":"n","title":"T","physicalName":"p","status":"provisioning"},"columns":[],"uniqueConstraints":[]})",
   R"(= {"table":{"id":"t","name":"n","title":"T","physicalName":"p","status":"provisioning"},"columns":[],"uniqueConstraints":[]})"},
  {"Schema", R"({"table":{"id":"t","name":"n","title":"T","physicalName":"p","status":"active"},"columns":[]})", R"(missing field `uniqueConstraints` at line 1 column 93)"},
  {"Schema", R"({"table":{"id":"t","name":"n","title":"T","physicalName":"p","status":"active"},"uniqueConstraints":[]})", R"(missing field `columns` at line 1 column 103)"},
  {"Schema", R"({"table":{"id":"t","name":"n","title":"T","physicalName":"p","status":"archived","x":1},"columns":[{)" COL R"(,"config":{"id":"c","x":1}}],"uniqueConstraints":[]})", R"(unknown field `x`, expected `entity_type` or `id` at line 1 column 250)"},
  {"Schema", R"({"table":{"id":"t","name":"n","title":"T","physicalName":"p","status":"archived","x":1},"columns":[{)" COL R"(,"y":[]}],"uniqueConstraints":[{"id":"u","columnIds":["c1"],"status":"active","z":{}}]})",
   R"(= {"table":{"id":"t","name":"n","title":"T","physicalName":"p","status":"archived"},"columns":[)" COL_OUT R"(],"uniqueConstraints":[{"id":"u","columnIds":["c1"],"status":"active"}]})"},

  // --- Table plans and applies
  {"Plan", "{" PLAN3 R"(,"changes":[],"selectOptionChanges":[],"destructive":false})",
   R"(= {"currentFingerprint":"c","planFingerprint":"p","action":"update","tableTitleChange":null,"changes":[],"selectOptionChanges":[],"uniqueConstraintChanges":[],"destructive":false})"},
  {"Plan", "{" PLAN3 R"(,"tableTitleChange":null,"changes":[],"selectOptionChanges":[],"uniqueConstraintChanges":[{"action":"","columns":["a","b"]}],"destructive":true,"extra":[{}]})",
   R"(= {"currentFingerprint":"c","planFingerprint":"p","action":"update","tableTitleChange":null,"changes":[],"selectOptionChanges":[],"uniqueConstraintChanges":[{"action":"","columns":["a","b"]}],"destructive":true})"},
  {"Plan", "{" PLAN3 R"(,"changes":[],"selectOptionChanges":[],"uniqueConstraintChanges":null,"destructive":false})", R"(invalid type: null, expected a sequence at line 1 column 134)"},
  {"Plan", "{" PLAN3 R"(,"changes":null,"selectOptionChanges":[],"destructive":false})", R"(invalid type: null, expected a sequence at line 1 column 80)"},
  {"Plan", "{" PLAN3 R"(,"changes":[],"destructive":false})", R"(missing field `selectOptionChanges` at line 1 column 99)"},
  {"Plan", R"({"currentFingerprint":"c","planFingerprint":"p","selectOptionChanges":[],"destructive":false})", R"(missing field `action` at line 1 column 93)"},
  {"Plan", "{" PLAN3 R"(,"changes":[],"selectOptionChanges":[],"destructive":false,"destructive":true})", R"(duplicate field `destructive` at line 1 column 137)"},
  {"Plan", "{" PLAN3 R"(,"changes":[],"selectOptionChanges":[],"destructive":"yes"})", R"(invalid type: string "yes", expected a boolean at line 1 column 123)"},
  {"Plan", R"(["c","p","a",null,[],[],[],false])",
   R"(= {"currentFingerprint":"c","planFingerprint":"p","action":"a","tableTitleChange":null,"changes":[],"selectOptionChanges":[],"uniqueConstraintChanges":[],"destructive":false})"},
  {"Plan", R"(["c","p","a",null,[],[],[]])", R"(invalid length 7, expected struct TablePlanResponse with 8 elements at line 1 column 27)"},
  {"Plan", R"(["c","p","a",null,[],[]])", R"(invalid length 7, expected struct TablePlanResponse with 8 elements at line 1 column 24)"},
  {"Plan", "{" PLAN3 R"(,"tableTitleChange":{"action":"rename","current":"Old","desired":"New"},"changes":[{"action":"add","desired":{"name":"a","title":"A","type":"select","selectOptions":[{"name":"x","title":"X","color":null}],"extra":1}}],"selectOptionChanges":[{"action":"add","columnName":"a","desired":{"name":"x","title":"X","color":"red"}}],"destructive":false})",
   R"(= {"currentFingerprint":"c","planFingerprint":"p","action":"update","tableTitleChange":{"action":"rename","current":"Old","desired":"New"},"changes":[{"action":"add","current":null,"desired":{"name":"a","title":"A","type":"select","mutability":"read_only","selectOptions":[{"name":"x","title":"X"}]}}],"selectOptionChanges":[{"action":"add","columnName":"a","current":null,"desired":{"name":"x","title":"X","color":"red"}}],"uniqueConstraintChanges":[],"destructive":false})"},
  {"Plan", "{" PLAN3 R"(,"changes":[{"action":"drop","current":{"name":"a","title":"A","type":"text","config":null}}],"selectOptionChanges":[],"destructive":true})", R"(invalid type: null, expected struct ColumnConfig at line 1 column 155)"},
  {"TitleChange", R"({"action":"rename","desired":"New"})", R"(missing field `current` at line 1 column 35)"},
  {"ColumnChange", R"({"action":"drop"})", R"(= {"action":"drop","current":null,"desired":null})"},
  {"OptionChange", R"({"action":"add","desired":{"name":"x","title":"X"}})", R"(missing field `columnName` at line 1 column 51)"},
  {"Desired", R"(["status","Status","text"])", R"(= {"name":"status","title":"Status","type":"text","mutability":"read_only"})"},
  {"Desired", R"(["status","Status","text",{"id":"c"},"read_write"])", R"(= {"name":"status","title":"Status","type":"text","config":{"id":"c"},"mutability":"read_write"})"},
  {"Desired", R"(["status","Status"])", R"(invalid length 2, expected struct DesiredColumn with 6 elements at line 1 column 19)"},
  {"Desired", R"({"name":"a","title":"A","type":"text","name":"b"})", R"(duplicate field `name` at line 1 column 44)"},
  {"Desired", R"({"name":"a"})", R"(missing field `title` at line 1 column 12)"},
  {"Desired", R"({"name":"a","title":"A","type":"text","mutability":null})", R"(expected value at line 1 column 52)"},
  {"Desired", R"({"name":"a","title":"A","type":"text","selectOptions":[]})", R"(= {"name":"a","title":"A","type":"text","mutability":"read_only"})"},
  {"CreateOption", R"(["x","X"])", R"(invalid length 2, expected struct CreateSelectOption with 3 elements at line 1 column 9)"},
  {"CreateOption", R"(["x","X",null])", R"(= {"name":"x","title":"X"})"},
  {"Config", R"([null,null])", "= {}"},
  {"Config", R"([])", R"(invalid length 0, expected struct ColumnConfig with 2 elements at line 1 column 2)"},
  {"Config", R"({"id":"c","name":"x"})", R"(unknown field `name`, expected `entity_type` or `id` at line 1 column 16)"},
  {"Apply", R"({"tableId":"t","other":{"a":1}})", R"(= {"tableId":"t"})"},
  {"Apply", R"({})", R"(missing field `tableId` at line 1 column 2)"},

  // --- Row imports
  {"ApplyRows", R"({"accepted":0,"upserted":0,"deleted":0})", R"(= {"accepted":0,"upserted":0,"deleted":0})"},
  {"ApplyRows", R"({"accepted":2,"upserted":2})", R"(missing field `deleted` at line 1 column 27)"},
  {"ApplyRows", R"([3,2,1])", R"(= {"accepted":3,"upserted":2,"deleted":1})"},
  {"ApplyRows", R"([3,2])", R"(invalid length 2, expected struct ApplyRowsResponse with 3 elements at line 1 column 5)"},
  {"ApplyRows", R"([3,2,1,0])", R"(trailing characters at line 1 column 7)"},
  {"ApplyRows", R"({"accepted":-1,"upserted":0,"deleted":0})", R"(invalid value: integer `-1`, expected u64 at line 1 column 14)"},
  {"ApplyRows", R"({"accepted":1e2,"upserted":0,"deleted":0})", R"(invalid type: floating point `100.0`, expected u64 at line 1 column 15)"},
  {"ApplyRows", R"(null)", R"(invalid type: null, expected struct ApplyRowsResponse at line 1 column 4)"},

  // --- Views
  {"View", "{" VS "}", "= " VS_OUT},
  {"View", "{" VS R"(,"title":null,"externalOwnerId":null})", "= " VS_OUT},
  {"View", R"({"id":"v1","tableId":"t1","name":"n","title":"V","role":"default","generation":18446744073709551615,"externalOwnerId":"o","queryAddressable":false,"sqlAddressable":true,"updatedAt":"u","extra":{"a":[[1],{"b":[]}]}})",
   R"(= {"id":"v1","tableId":"t1","name":"n","title":"V","role":"default","generation":18446744073709551615,"externalOwnerId":"o","queryAddressable":false,"sqlAddressable":true,"updatedAt":"u"})"},
  {"View", R"({"id":"v1","tableId":"t1","name":"n","role":"Custom","generation":3,"queryAddressable":true,"sqlAddressable":false,"updatedAt":"u"})", R"(unknown variant `Custom`, expected `default` or `custom` at line 1 column 52)"},
  {"View", R"({"id":"v1","tableId":"t1","name":"n","role":"custom","generation":-1,"queryAddressable":true,"sqlAddressable":false,"updatedAt":"u"})", R"(invalid value: integer `-1`, expected u64 at line 1 column 68)"},
  {"View", R"({"id":"v1","tableId":"t1","name":"n","role":"custom","generation":1.5,"queryAddressable":true,"sqlAddressable":false,"updatedAt":"u"})", R"(invalid type: floating point `1.5`, expected u64 at line 1 column 69)"},
  {"View", "{" VS R"(,"id":"v2"})", R"(duplicate field `id` at line 1 column 135)"},
  {"View", R"(["v1","t1","n",null,"custom",3,null,true,false])", R"(invalid length 9, expected struct ViewSummary with 10 elements at line 1 column 47)"},
  {"ViewList", R"({"views":[]})", R"(= {"views":[]})"},
  {"ViewList", R"({"views":[{"id":"v"}]})", R"(missing field `tableId` at line 1 column 20)"},
  {"ViewGet", R"({"view":{)" VS R"(},"columns":[]})", R"(= {"view":)" VS_OUT R"(,"query":null,"columns":[]})"},
  {"ViewGet", R"({"view":{)" VS R"(},"query":{"filter":{"or":[{"b":2,"a":1}],"and":true},"sorts":[{"columnId":"c1","direction":"sideways"}]},"columns":[{)" VCOL R"(}]})",
   R"(= {"view":)" VS_OUT R"(,"query":{"filter":{"and":true,"or":[{"a":1,"b":2}]},"sorts":[{"columnId":"c1","direction":"sideways"}]},"columns":[{"id":"c1","name":"n","physicalName":null,"type":"relation","source":"join","mutability":"read_write"}]})"},
  {"ViewQuery", R"({"sorts":[]})", R"(= {"filter":null,"sorts":[]})"},
  {"ViewQuery", R"({"filter":{"k":1,"k":2},"sorts":[]})", R"(= {"filter":{"k":2},"sorts":[]})"},
  {"ViewQuery", R"({"filter":"text","sorts":null})", R"(invalid type: null, expected a sequence at line 1 column 29)"},
  {"ViewQuery", R"({"filter":[1,"a",false]})", R"(missing field `sorts` at line 1 column 24)"},
  {"ViewColumn", "{" VCOL R"(,"config":{}})", R"(= {"id":"c1","name":"n","physicalName":null,"type":"relation","source":"join","mutability":"read_write"})"},
  {"ViewColumn", "{" VCOL R"(,"physicalName":"p","config":{"entity_type":"collection","id":"col"}})",
   R"(= {"id":"c1","name":"n","physicalName":"p","type":"relation","config":{"entity_type":"collection","id":"col"},"source":"join","mutability":"read_write"})"},
  {"ViewColumn", "{" VCOL R"(,"config":null})", R"(invalid type: null, expected struct ColumnConfig at line 1 column 95)"},
  {"ViewColumn", R"({"id":"c1","name":"n","type":"text","mutability":"read_only"})", R"(missing field `source` at line 1 column 61)"},
  {"ViewColumn", R"({"id":"c1","name":"n","type":"text","source":"Join","mutability":"read_only"})", R"(unknown variant `Join`, expected one of `base`, `join`, `collection_join`, `view_column` at line 1 column 51)"},
  {"ViewColumn", R"(["c1","n",null,"text",{}])", R"(invalid length 5, expected struct ViewSchemaColumn with 7 elements at line 1 column 25)"},
  {"ViewColumn", R"(["c1","n",null,"text",{},"view_column","read_only"])", R"(= {"id":"c1","name":"n","physicalName":null,"type":"text","source":"view_column","mutability":"read_only"})"},

  // --- View mutations
  {"ViewColumnMutation", R"({"columnId":"c","viewId":"v","viewGeneration":0})", R"(= {"columnId":"c","viewId":"v","viewGeneration":0})"},
  {"ViewColumnMutation", R"({"columnId":"c","viewId":"v","viewGeneration":18446744073709551615})", R"(= {"columnId":"c","viewId":"v","viewGeneration":18446744073709551615})"},
  {"ViewColumnMutation", R"({"columnId":"c","viewId":"v","viewGeneration":-1})", R"(invalid value: integer `-1`, expected u64 at line 1 column 48)"},
  {"ViewColumnMutation", R"({"columnId":"c","viewId":"v","viewGeneration":2.5})", R"(invalid type: floating point `2.5`, expected u64 at line 1 column 49)"},
  {"ViewColumnMutation", R"({"columnId":"c"})", R"(missing field `viewId` at line 1 column 16)"},
  {"ViewColumnMutation", R"(["c","v"])", R"(invalid length 2, expected struct ViewColumnMutationResponse with 3 elements at line 1 column 9)"},
  {"ModelView", R"({"viewId":"v","extra":{"a":{"b":[1]}},"tableId":"t"})", R"(= {"tableId":"t","viewId":"v"})"},
  {"ModelView", R"(["t"])", R"(invalid length 1, expected struct EnsureModelViewResponse with 2 elements at line 1 column 5)"},
  {"Detach", R"({"viewId":"v","collectionId":"c","status":"detached","syncId":"s"})", R"(= {"status":"detached","viewId":"v","syncId":"s","collectionId":"c"})"},
  {"Detach", R"({"status":"alreadyDetached","viewId":"v","syncId":"s"})", R"(= {"status":"alreadyDetached","viewId":"v"})"},
  {"Detach", R"({"viewId":"v"})", R"(missing field `status` at line 1 column 14)"},
  {"Detach", R"({"status":"Detached","viewId":"v"})", R"(unknown variant `Detached`, expected `detached` or `alreadyDetached` at line 1 column 20)"},
  {"Detach", R"({"status":"detached","viewId":"v","collectionId":"c"})", R"(missing field `syncId`)"},
  {"Detach", R"({"status":"detached","status":"detached"})", R"(duplicate field `status` at line 1 column 29)"},
  {"Detach", R"({"status":1})", R"(invalid type: integer `1`, expected variant identifier at line 1 column 11)"},
  {"Detach", R"({"status":"alreadyDetached","viewId":"v","viewId":"w"})", R"(duplicate field `viewId`)"},
  {"Detach", R"("detached")", R"(invalid type: string "detached", expected internally tagged enum ViewDataSourceDetachResponse at line 1 column 10)"},
  {"Detach", R"(null)", R"(invalid type: null, expected internally tagged enum ViewDataSourceDetachResponse at line 1 column 4)"},
  {"Detach", R"(["detached","v","s","c"])", R"(= {"status":"detached","viewId":"v","syncId":"s","collectionId":"c"})"},
  {"Detach", R"(["detached","v","s"])", R"(invalid length 2, expected struct variant ViewDataSourceDetachResponse::Detached with 3 elements)"},
  {"Detach", R"(["alreadyDetached"])", R"(invalid length 0, expected struct variant ViewDataSourceDetachResponse::AlreadyDetached with 1 element)"},
  {"Detach", R"(["alreadyDetached","v","x"])", R"(invalid length 2, expected 1 element in sequence)"},
  {"Detach", R"([])", R"(missing field `status` at line 1 column 2)"},

  // --- View joins
  {"JoinSource", R"({"tableId":"t","rightColumnId":"r","type":"ravo"})", R"(= {"type":"ravo","tableId":"t","rightColumnId":"r"})"},
  {"JoinSource", R"({"type":"collection","rightPropertyId":"p","collectionId":"c"})", R"(= {"type":"collection","collectionId":"c","rightPropertyId":"p"})"},
  {"JoinSource", R"({"type":"xyz"})", R"(unknown variant `xyz`, expected `ravo` or `collection` at line 1 column 13)"},
  {"JoinSource", R"({"type":"ravo","collectionId":"c","rightPropertyId":"p"})", R"(missing field `tableId`)"},
  {"JoinSource", R"({"type":"ravo","tableId":"t","rightColumnId":"r","selectedColumnIds":["a"]})", R"(= {"type":"ravo","tableId":"t","rightColumnId":"r"})"},
  {"JoinSource", R"({"tableId":"t"})", R"(missing field `type` at line 1 column 15)"},
  {"JoinSource", R"(["ravo","t"])", R"(invalid length 1, expected struct variant SavedJoinSource::Ravo with 2 elements)"},
  {"JoinSource", R"(["collection","c","p"])", R"(= {"type":"collection","collectionId":"c","rightPropertyId":"p"})"},
  {"JoinSource", R"(["ravo",1,"r"])", R"(invalid type: integer `1`, expected a string)"},
  {"JoinSource", R"(7)", R"(invalid type: integer `7`, expected internally tagged enum SavedJoinSource at line 1 column 1)"},
  {"JoinColumn", R"({"id":"j"})", R"(= {"id":"j"})"},
  {"JoinColumn", R"({"id":"j","columnId":null,"propertyId":"p"})", R"(= {"id":"j","propertyId":"p"})"},
  {"JoinColumn", R"(["j"])", R"(invalid length 1, expected struct SavedJoinColumn with 3 elements at line 1 column 5)"},
  {"JoinColumn", R"(["j","c",null])", R"(= {"id":"j","columnId":"c"})"},
  {"Join", R"({"id":"j","leftColumnId":"l","joinType":"","source":{"type":"ravo","tableId":"t","rightColumnId":"r"},"columns":[]})",
   R"(= {"id":"j","leftColumnId":"l","joinType":"","source":{"type":"ravo","tableId":"t","rightColumnId":"r"},"columns":[]})"},
  {"Join", R"({"id":"j","leftColumnId":"l","joinType":"left","source":{"type":"collection","collectionId":"c"},"columns":[]})", R"(missing field `rightPropertyId` at line 1 column 96)"},
  {"Join", R"({"id":"j","leftColumnId":"l","joinType":"left","columns":[]})", R"(missing field `source` at line 1 column 60)"},
  {"Joins", R"({"view":{)" VS R"(},"joins":[]})", R"(= {"view":)" VS_OUT R"(,"joins":[]})"},
  {"Joins", R"({"view":{)" VS R"(}})", R"(missing field `joins` at line 1 column 140)"},
  {"JoinMutation", R"({"joinId":"j","sourceType":"collection","viewId":"v","viewGeneration":0})", R"(= {"joinId":"j","sourceType":"collection","viewId":"v","viewGeneration":0})"},
  {"JoinMutation", R"({"joinId":"j","sourceType":{"ravo":null},"viewId":"v","viewGeneration":1})", R"(= {"joinId":"j","sourceType":"ravo","viewId":"v","viewGeneration":1})"},
  {"JoinMutation", R"({"joinId":"j","sourceType":"ravo","viewId":"v","viewGeneration":-1})", R"(invalid value: integer `-1`, expected u64 at line 1 column 66)"},
  {"JoinMutation", R"({"joinId":"j","viewId":"v","viewGeneration":1})", R"(missing field `sourceType` at line 1 column 46)"},
  {"JoinMutation", R"({"joinId":"j","sourceType":"Ravo","viewId":"v","viewGeneration":1})", R"(unknown variant `Ravo`, expected `ravo` or `collection` at line 1 column 33)"},

  // --- Indexes and column optimisation
  {"Index", "{" IDX "}", "= " IDX_OUT},
  {"Index", "{" IDX R"(,"errorCode":null})", "= " IDX_OUT},
  {"Index", "{" IDX R"(,"errorCode":"E1"})",
   R"(= {"id":"i1","tableId":"t1","columns":[],"name":"n","indexType":"gin","accessMethod":"gin","status":"ok","summaryStatus":"ready","generation":2,"physicalState":"ready","errorCode":"E1","createdAt":"c","updatedAt":"u"})"},
  {"Index", R"({"id":"i1","tableId":"t1","columns":[],"name":"n","indexType":"gin","accessMethod":"gin","status":"ok","generation":2,"physicalState":"ready","createdAt":"c","updatedAt":"u"})", R"(missing field `summaryStatus` at line 1 column 174)"},
  {"Index", R"({"id":"i1","tableId":"t1","columns":[],"indexType":"gin","accessMethod":"gin","status":"ok","summaryStatus":"s","generation":2,"physicalState":"ready","updatedAt":"u"})", R"(missing field `name` at line 1 column 167)"},
  {"Index", R"({"id":"i1","tableId":"t1","columns":[],"name":"n","indexType":"Trigram","accessMethod":"gin","status":"ok","summaryStatus":"ready","generation":2,"physicalState":"ready","createdAt":"c","updatedAt":"u"})", R"(unknown variant `Trigram`, expected one of `btree`, `gin`, `trigram`, `option_sort_key` at line 1 column 71)"},
  {"Index", R"({"id":"i1","tableId":"t1","columns":[],"name":"n","indexType":"hash","accessMethod":"gin","status":"ok","summaryStatus":"ready","generation":2,"physicalState":"ready","createdAt":"c","updatedAt":"u"})", R"(unknown variant `hash`, expected one of `btree`, `gin`, `trigram`, `option_sort_key` at line 1 column 68)"},
  {"Index", R"({"id":"i1","tableId":"t1","columns":[],"name":"n","indexType":"trigram","accessMethod":"gin","status":"ok","summaryStatus":"ready","generation":18446744073709551615,"physicalState":{"building":null},"createdAt":"c","updatedAt":"u"})",
   R"(= {"id":"i1","tableId":"t1","columns":[],"name":"n","indexType":"trigram","accessMethod":"gin","status":"ok","summaryStatus":"ready","generation":18446744073709551615,"physicalState":"building","createdAt":"c","updatedAt":"u"})"},
  {"Index", R"({"id":"i1","tableId":"t1","columns":[],"name":"n","indexType":"gin","accessMethod":"gin","status":"ok","summaryStatus":"ready","generation":-1,"physicalState":"ready","createdAt":"c","updatedAt":"u"})", R"(invalid value: integer `-1`, expected u64 at line 1 column 142)"},
  {"Index", R"({"id":"i1","tableId":"t1","columns":[],"name":"n","indexType":"gin","accessMethod":"gin","status":"ok","summaryStatus":"ready","generation":1.5,"physicalState":"ready","createdAt":"c","updatedAt":"u"})", R"(invalid type: floating point `1.5`, expected u64 at line 1 column 143)"},
  {"Index", R"({"id":"i1","tableId":"t1","columns":[],"name":"n","indexType":"gin","accessMethod":"gin","status":"ok","summaryStatus":"ready","generation":1,"physicalState":{"building":1},"createdAt":"c","updatedAt":"u"})", R"(invalid type: integer `1`, expected unit at line 1 column 171)"},
  {"IndexColumn", R"({"id":"c","name":"n","title":"T","type":"number","target":"value","sortDirection":null})", R"(= {"id":"c","name":"n","title":"T","type":"number","target":"value"})"},
  {"IndexColumn", R"({"id":"c","name":"n","title":"T","type":"select","target":"option_sort_key","sortDirection":"desc","nullsPosition":"last"})",
   R"(= {"id":"c","name":"n","title":"T","type":"select","target":"option_sort_key","sortDirection":"desc","nullsPosition":"last"})"},
  {"IndexColumn", R"({"id":"c","name":"n","title":"T","type":"text","target":"value","sortDirection":"DESC"})", R"(unknown variant `DESC`, expected `asc` or `desc` at line 1 column 86)"},
  {"IndexColumn", R"({"id":"c","name":"n","title":"T","type":"text","target":"value","nullsPosition":null,"nullsPosition":null})", R"(duplicate field `nullsPosition` at line 1 column 100)"},
  {"IndexColumn", R"(["c","n","T","text","value",null,"first"])", R"(= {"id":"c","name":"n","title":"T","type":"text","target":"value","nullsPosition":"first"})"},
  {"IndexColumn", R"(["c","n","T","text","value",null])", R"(invalid length 6, expected struct TableIndexColumn with 7 elements at line 1 column 33)"},
  {"Optimization", R"(["t1","c1",true,[]])", R"(= {"tableId":"t1","columnId":"c1","ready":true,"indexes":[]})"},
  {"Optimization", R"(["t1","c1",true])", R"(invalid length 3, expected struct ColumnOptimization with 4 elements at line 1 column 16)"},
  {"Optimization", R"(["t1","c1",true,[],1])", R"(trailing characters at line 1 column 19)"},
  {"Optimization", R"({"tableId":"t1","columnId":"c1","ready":"true","indexes":[]})", R"(invalid type: string "true", expected a boolean at line 1 column 46)"},
  {"Optimization", R"({"tableId":"t1","columnId":"c1","ready":false,"indexes":{}})", R"(invalid type: map, expected a sequence at line 1 column 57)"},
  {"Optimization", R"({"tableId":"t1","columnId":"c1","ready":false,"indexes":[{"name":"n","accessMethod":"gin","target":"option_sort_key","status":"paused","x":[{"y":[]}]}],"x":[{"y":1}]})",
   R"(= {"tableId":"t1","columnId":"c1","ready":false,"indexes":[{"name":"n","accessMethod":"gin","target":"option_sort_key","status":"paused"}]})"},
  {"OptimizationIndex", R"({"id":"i","name":"n","accessMethod":"hash","target":"anything","status":"new-word"})", R"(= {"id":"i","name":"n","accessMethod":"hash","target":"anything","status":"new-word"})"},
  {"OptimizationIndex", R"({"id":"i","name":"n","accessMethod":"gin","target":"value"})", R"(missing field `status` at line 1 column 59)"},

  // --- Table optimisation context
  {"Context", R"({"table":{"id":"t","name":"n","title":"T"},"columns":[],"indexes":[],"views":[],"columnUsage":[]})",
   R"(= {"table":{"id":"t","name":"n","title":"T"},"columns":[],"indexes":[],"views":[],"columnUsage":[]})"},
  {"Context", R"({"table":{"id":"t","name":"n","title":"T"},"columns":[],"indexes":[],"views":[]})", R"(missing field `columnUsage` at line 1 column 80)"},
  {"Context", R"({"table":{"id":"t","name":"n","title":"T"},"columns":[],"indexes":[{"id":"i"}],"views":[],"columnUsage":[]})", R"(missing field `tableId` at line 1 column 77)"},
  {"Context", R"({"table":{"id":"t","name":"n","title":"T"},"columns":[{"id":"c","name":"n","title":"T","physicalName":"p","type":"text","compatibleIndexTypes":["btree","option_sort_key"]}],"indexes":[{)" IDX R"(}],"views":[{)" OV R"(,"unresolvedSortCount":1}],"columnUsage":[{"columnId":"c","filters":{"eq":2},"sorts":{},"viewIds":["v1"]}]})",
   R"(= {"table":{"id":"t","name":"n","title":"T"},"columns":[{"id":"c","name":"n","title":"T","physicalName":"p","type":"text","compatibleIndexTypes":["btree","option_sort_key"]}],"indexes":[)" IDX_OUT R"(],"views":[{"id":"v1","name":"n","title":null,"columnMetadataAvailability":"partial","columns":[],"filterOperator":null,"filters":[],"sorts":[],"unresolvedFilterCount":0,"unresolvedSortCount":1}],"columnUsage":[{"columnId":"c","filters":{"eq":2},"sorts":{},"viewIds":["v1"]}]})"},
  {"OptView", "{" OV R"(,"unresolvedSortCount":0,"title":null,"filterOperator":null})",
   R"(= {"id":"v1","name":"n","title":null,"columnMetadataAvailability":"partial","columns":[],"filterOperator":null,"filters":[],"sorts":[],"unresolvedFilterCount":0,"unresolvedSortCount":0})"},
  {"OptView", R"({"id":"v1","name":"n","title":"V","columnMetadataAvailability":"unavailable","columns":[{"id":"c","name":"n","title":"T","type":"date","source":"collection_join","indexable":true}],"filterOperator":"and","filters":[{"columnId":"c","operator":"is_empty"}],"sorts":[{"columnId":"c","direction":"descending"}],"unresolvedFilterCount":18446744073709551615,"unresolvedSortCount":2})",
   R"(= {"id":"v1","name":"n","title":"V","columnMetadataAvailability":"unavailable","columns":[{"id":"c","name":"n","title":"T","type":"date","source":"collection_join","indexable":true}],"filterOperator":"and","filters":[{"columnId":"c","operator":"is_empty"}],"sorts":[{"columnId":"c","direction":"descending"}],"unresolvedFilterCount":18446744073709551615,"unresolvedSortCount":2})"},
  {"OptView", "{" OV "}", R"(missing field `unresolvedSortCount` at line 1 column 124)"},
  {"OptView", R"({"id":"v1","name":"n","columnMetadataAvailability":"Partial","columns":[],"filters":[],"sorts":[],"unresolvedFilterCount":0,"unresolvedSortCount":0})", R"(unknown variant `Partial`, expected one of `available`, `partial`, `unavailable` at line 1 column 60)"},
  {"OptView", R"({"id":"v1","name":"n","columnMetadataAvailability":1,"columns":[],"filters":[],"sorts":[],"unresolvedFilterCount":0,"unresolvedSortCount":0})", R"(expected value at line 1 column 52)"},
  {"OptView", "{" OV R"(,"unresolvedSortCount":-3})", R"(invalid value: integer `-3`, expected u64 at line 1 column 148)"},
  {"OptView", "{" OV R"(,"unresolvedSortCount":0.5})", R"(invalid type: floating point `0.5`, expected u64 at line 1 column 149)"},
  {"OptView", "{" OV R"(,"unresolvedSortCount":0,"sorts":[{"columnId":"c"}]})", R"(duplicate field `sorts` at line 1 column 155)"},
  {"OptView", "{" OV R"(,"unresolvedSortCount":0,"title":7})", R"(invalid type: integer `7`, expected a string at line 1 column 157)"},
  {"OptColumn", R"(["c","n","T","p","text",["gin"]])", R"(= {"id":"c","name":"n","title":"T","physicalName":"p","type":"text","compatibleIndexTypes":["gin"]})"},
  {"OptColumn", R"(["c","n","T","p","text"])", R"(invalid length 5, expected struct OptimizationColumn with 6 elements at line 1 column 24)"},
  {"OptColumn", R"(["c","n","T","p","text",["gin"],1])", R"(trailing characters at line 1 column 32)"},
  {"Usage", R"({"columnId":"c","filters":{"z":1,"a":2,"a":5,"ab":3},"sorts":{"desc":1,"asc":4},"viewIds":[]})",
   R"(= {"columnId":"c","filters":{"a":5,"ab":3,"z":1},"sorts":{"asc":4,"desc":1},"viewIds":[]})"},
  {"Usage", R"({"columnId":"c","filters":{"a":-1},"sorts":{},"viewIds":[]})", R"(invalid value: integer `-1`, expected u64 at line 1 column 33)"},
  {"Usage", R"({"columnId":"c","filters":{},"sorts":null,"viewIds":[]})", R"(invalid type: null, expected a map at line 1 column 41)"},
};
// clang-format on

TEST(RavoRecordsRead, Table) {
  // Each row picks its reader by name; at() throws std::out_of_range for a record name that is not
  // a key of readers(), which ends the test with an exception instead of a plain mismatch.
  // EXPECT_EQ only records a failure, so the loop goes on through the remaining rows.
  for (const Case& c : kCases) {
    // The failure message names both the reader and the body, because many rows share a reader and
    // differ only in their input, such as the Plan rows built from PLAN3.
    EXPECT_EQ(readers().at(c.record)(c.input), c.expected) << c.record << " on " << c.input;
  }
}

// What a record writes reads back as the same record.
TEST(RavoRecordsRead, WrittenRecordsReadBack) {
  // A round trip over the same table: only rows that expect a read record take part, and error
  // rows add nothing here.
  for (const Case& c : kCases) {
    // rfind starting at position 0 can match only at the very beginning, so it returns 0 exactly
    // when expected starts with "= " and npos otherwise, a prefix test that never scans the rest
    // of the string.
    if (c.expected.rfind("= ", 0) != 0) continue;
    // substr(2) drops the "= " to leave the written record, which the same reader reads again and
    // must show as the same text. For the row whose input is "{" TS "}", TS_OUT is read back and
    // must write as TS_OUT, nulls included. A writer that emitted a form its reader refuses, such
    // as "config":null in a column, would fail here even though the table test passes.
    EXPECT_EQ(readers().at(c.record)(c.expected.substr(2)), c.expected) << c.record << " on " << c.input;
  }
}

// Every reader of the table is used by at least one case.
TEST(RavoRecordsRead, EveryReaderHasACase) {
  // Walks the names in readers(), in key order; only the key is needed, not the reader.
  for (const auto& [name, reader] : readers()) {
    // Starts false, so a name that no row uses is reported.
    bool used = false;
    // used turns true at the first row naming this reader and stays true; from then on || skips
    // the comparison, though the remaining rows are still iterated.
    for (const Case& c : kCases) used = used || name == c.record;
    // The unused name is streamed into the failure. This keeps the map and the table in step,
    // since a reader added without a row would otherwise go untested by the two tests above.
    EXPECT_TRUE(used) << name;
  }
}

}  // namespace
}  // namespace brv::records::ravo_records_read_test
