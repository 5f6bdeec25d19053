#pragma once

// The body of every Ravo call: a RavoCliRequest holding one RavoOperation,
// posted compactly to "/api/v3/ravoCli" (api/ravo_call.h).
//
//   RavoCliRequest request{GetViewOperation{view_id}};
//   records::to_compact(request)
//     == R"({"operation":{"type":"getView","viewId":"..."}})"
//
// An operation is written as one object: "type" with the operation's name,
// then its members in the order below. Three members may be left out, each
// tested where it stands: the "cursor" of listTables when absent, a "config"
// with neither part, and an empty "selectOptions". Nothing is written as
// null. These records are never read.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "records/ravo/declarations.h"
#include "records/ravo/requests.h"
#include "records/ravo/table_declaration.h"
#include "records/ravo_enums.h"
#include "records/record_fwd.h"

namespace brv::records {

struct GetStatusOperation {};
BRV_DECLARE_RECORD(GetStatusOperation);

// No cursor asks for the first page.
struct ListTablesOperation {
  std::optional<std::string> cursor;
};
BRV_DECLARE_RECORD(ListTablesOperation);

struct GetTableSchemaOperation {
  std::string table_id;
};
BRV_DECLARE_RECORD(GetTableSchemaOperation);

struct EnsureModelViewOperation {
  std::string table_id;
};
BRV_DECLARE_RECORD(EnsureModelViewOperation);

struct PlanTableOperation {
  DesiredTable table;
};
BRV_DECLARE_RECORD(PlanTableOperation);

// The two fingerprints of the plan made for the same table, passed back unchanged.
struct ApplyTableOperation {
  DesiredTable table;
  std::string expected_current_fingerprint;
  std::string plan_fingerprint;
};
BRV_DECLARE_RECORD(ApplyTableOperation);

struct ListViewsOperation {
  std::string table_id;
};
BRV_DECLARE_RECORD(ListViewsOperation);

struct GetViewOperation {
  std::string view_id;
};
BRV_DECLARE_RECORD(GetViewOperation);

struct DetachViewDataSourceOperation {
  std::string view_id;
};
BRV_DECLARE_RECORD(DetachViewDataSourceOperation);

// `expected_view_generation` is the view's "generation" as last read.
struct AddViewColumnOperation {
  std::string view_id;
  std::uint64_t expected_view_generation = 0;
  std::string name;
  ColumnType column_type = ColumnType::Text;
  ColumnConfig config;  // left out when empty
};
BRV_DECLARE_RECORD(AddViewColumnOperation);

struct RemoveViewColumnOperation {
  std::string view_id;
  std::string column_id;  // a column of the view
  std::uint64_t expected_view_generation = 0;
};
BRV_DECLARE_RECORD(RemoveViewColumnOperation);

struct AddViewJoinOperation {
  std::string view_id;
  std::string left_column_id;
  std::uint64_t expected_view_generation = 0;
  JoinSourceSpec source;
};
BRV_DECLARE_RECORD(AddViewJoinOperation);

struct GetViewJoinsOperation {
  std::string view_id;
};
BRV_DECLARE_RECORD(GetViewJoinsOperation);

struct UpdateViewJoinOperation {
  std::string view_id;
  std::string join_id;
  std::string left_column_id;
  std::uint64_t expected_view_generation = 0;
  JoinSourceSpec source;
};
BRV_DECLARE_RECORD(UpdateViewJoinOperation);

struct RemoveViewJoinOperation {
  std::string view_id;
  std::string join_id;
  std::uint64_t expected_view_generation = 0;
};
BRV_DECLARE_RECORD(RemoveViewJoinOperation);

struct AddColumnOperation {
  std::string table_id;
  std::string name;
  std::string title;
  ColumnType column_type = ColumnType::Text;
  ColumnConfig config;  // left out when empty
  ColumnMutability mutability = ColumnMutability::ReadOnly;
  std::vector<CreateSelectOption> select_options;  // left out when empty
};
BRV_DECLARE_RECORD(AddColumnOperation);

struct UpdateColumnTitleOperation {
  std::string table_id;
  std::string column_id;
  std::string title;  // the new title
};
BRV_DECLARE_RECORD(UpdateColumnTitleOperation);

struct RemoveColumnOperation {
  std::string table_id;
  std::string column_id;
};
BRV_DECLARE_RECORD(RemoveColumnOperation);

struct QueryRowsOperation {
  std::string table_id;
  RowQueryRequest request;
};
BRV_DECLARE_RECORD(QueryRowsOperation);

struct QueryViewRowsOperation {
  std::string view_id;
  RowQueryRequest request;
};
BRV_DECLARE_RECORD(QueryViewRowsOperation);

// The changes in order; none is written as [].
struct ApplyRowsOperation {
  std::string table_id;
  std::vector<RowOperation> operations;
};
BRV_DECLARE_RECORD(ApplyRowsOperation);

struct GetColumnOptimizationOperation {
  std::string table_id;
  std::string column_id;
};
BRV_DECLARE_RECORD(GetColumnOptimizationOperation);

struct OptimizeColumnOperation {
  std::string table_id;
  std::string column_id;
};
BRV_DECLARE_RECORD(OptimizeColumnOperation);

struct UnoptimizeColumnOperation {
  std::string table_id;
  std::string column_id;
};
BRV_DECLARE_RECORD(UnoptimizeColumnOperation);

struct GetTableOptimizationContextOperation {
  std::string table_id;
};
BRV_DECLARE_RECORD(GetTableOptimizationContextOperation);

// The 25 operations, in the service's order.
using RavoOperation =
    std::variant<GetStatusOperation, ListTablesOperation, GetTableSchemaOperation, EnsureModelViewOperation,
                 PlanTableOperation, ApplyTableOperation, ListViewsOperation, GetViewOperation,
                 DetachViewDataSourceOperation, AddViewColumnOperation, RemoveViewColumnOperation,
                 AddViewJoinOperation, GetViewJoinsOperation, UpdateViewJoinOperation, RemoveViewJoinOperation,
                 AddColumnOperation, UpdateColumnTitleOperation, RemoveColumnOperation, QueryRowsOperation,
                 QueryViewRowsOperation, ApplyRowsOperation, GetColumnOptimizationOperation,
                 OptimizeColumnOperation, UnoptimizeColumnOperation, GetTableOptimizationContextOperation>;
BRV_DECLARE_TAGGED(RavoOperation);

// The body of every Ravo call.
struct RavoCliRequest {
  RavoOperation operation;
};
BRV_DECLARE_RECORD(RavoCliRequest);

}  // namespace brv::records
