#pragma once

// Every Ravo operation is one POST of a RavoCliRequest to "/api/v3/ravoCli"
// (records/ravo/operations.h), answered by the record the caller names:
//
//   auto status = ravo_call<records::WorkspaceStatusResponse>(
//       client, records::GetStatusOperation{}, ravo_context::kGetStatus);
//
// Everything up to the response status is reported by send_api_request with
// the context text in front (a 401 is the authentication error, a Ravo
// error body keeps its report). A body that cannot be received or does not
// decode as the answer record, whole and followed only by whitespace, is the
// response error "Failed to parse <context>" (exit code 5) with the read or
// decoding error as its source. One request per call: paging and waiting
// are the commands' business.
//
// The entry points at the end name the operations several commands share;
// the others are sent with ravo_call and their context text.

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "api/api_client.h"
#include "api/http_types.h"
#include "error/result.h"
#include "json/read_error.h"
#include "records/field_table.h"
#include "records/ravo/operations.h"
#include "records/ravo/query_result.h"
#include "records/ravo/table_index.h"
#include "records/ravo/table_plan.h"
#include "records/ravo/table_schema.h"
#include "records/ravo/view.h"
#include "records/ravo/view_join.h"
#include "records/ravo/view_mutation.h"
#include "records/record_reader.h"

namespace brv::api {

class ExchangeBatch;

inline constexpr std::string_view kRavoCliPath = "/api/v3/ravoCli";

// The context texts of the Ravo operations, in the operations' order. A
// failure's message begins with its operation's text.
namespace ravo_context {
inline constexpr std::string_view kGetStatus = "Failed to get Ravo status";
inline constexpr std::string_view kListTables = "Failed to list Ravo tables";
inline constexpr std::string_view kGetTableSchema = "Failed to get Ravo table schema";
inline constexpr std::string_view kEnsureModelView = "Failed to ensure the Ravo model view";
inline constexpr std::string_view kPlanTable = "Failed to plan Ravo table";
inline constexpr std::string_view kApplyTable = "Failed to apply Ravo table";
inline constexpr std::string_view kListViews = "Failed to list Ravo views";
inline constexpr std::string_view kGetView = "Failed to get Ravo view";
inline constexpr std::string_view kDetachViewDataSource = "Failed to detach Ravo view data source";
inline constexpr std::string_view kAddViewColumn = "Failed to create Ravo view property";
inline constexpr std::string_view kRemoveViewColumn = "Failed to delete Ravo view property";
inline constexpr std::string_view kAddViewJoin = "Failed to create Ravo view join";
inline constexpr std::string_view kGetViewJoins = "Failed to read Ravo view joins";
inline constexpr std::string_view kUpdateViewJoin = "Failed to update Ravo view join";
inline constexpr std::string_view kRemoveViewJoin = "Failed to delete Ravo view join";
inline constexpr std::string_view kAddColumn = "Failed to create Ravo column";
inline constexpr std::string_view kUpdateColumnTitle = "Failed to update Ravo column title";
inline constexpr std::string_view kRemoveColumn = "Failed to delete Ravo column";
inline constexpr std::string_view kQueryRows = "Failed to query Ravo rows";
inline constexpr std::string_view kQueryViewRows = "Failed to query Ravo view rows";
inline constexpr std::string_view kApplyRows = "Failed to import Ravo rows";
inline constexpr std::string_view kGetColumnOptimization = "Failed to get column optimization";
inline constexpr std::string_view kOptimizeColumn = "Failed to optimize column";
inline constexpr std::string_view kUnoptimizeColumn = "Failed to unoptimize column";
inline constexpr std::string_view kGetTableOptimizationContext = "Failed to read Ravo table optimization context";
}  // namespace ravo_context

// The exact bytes posted for `request`. The rows import measures its
// batches with it: the length is the length of the body ravo_call sends for
// the same operation.
Result<std::string> ravo_request_body(const records::RavoCliRequest& request);

// Reads a whole answer body into `answer`, or gives the read error.
using AnswerDecoder = json::ReadStatus (*)(std::string_view body, void* answer);

// Sends `operation` and decodes the answer with `decode`. The typed form
// below is the one to call.
Status ravo_call_into(const ApiClient& client, records::RavoOperation operation, std::string_view context,
                      AnswerDecoder decode, void* answer);

// An answer record read through its field table, followed only by whitespace.
template <class Answer>
json::ReadStatus decode_answer(std::string_view body, void* answer) {
  return records::read_document(body, json::Input::Bytes, records::kType<Answer>, answer);
}
// A row query's answer: a page, or the service's refusal of the query.
template <>
json::ReadStatus decode_answer<records::QueryResult>(std::string_view body, void* answer);

template <class Answer>
Result<Answer> ravo_call(const ApiClient& client, records::RavoOperation operation, std::string_view context) {
  Answer answer{};
  Status status = ravo_call_into(client, std::move(operation), context, &decode_answer<Answer>, &answer);
  if (!status) return std::move(status).error();
  return answer;
}

// ---- Operations awaited together -------------------------------------------
//
// An operation sent in an ExchangeBatch (api/exchange.h) made with the
// client's HTTP client and tracer, beside other requests: the request,
// trace and error mapping of ravo_call. A body that cannot be written fails
// before the request joins the batch; a body cut off after the head is the
// network error "<context>".

// Adds the operation's request to the batch; the batch's id of it.
Result<std::size_t> add_ravo_call(ExchangeBatch& batch, const ApiClient& client, records::RavoOperation operation,
                                  std::string_view context);

// The answer of a request of add_ravo_call that the batch handed back.
Status finish_ravo_call_into(const ApiClient& client, HttpResult<HttpResponse> transfer, std::string_view context,
                             AnswerDecoder decode, void* answer);

template <class Answer>
Result<Answer> finish_ravo_call(const ApiClient& client, HttpResult<HttpResponse> transfer,
                                std::string_view context) {
  Answer answer{};
  Status status = finish_ravo_call_into(client, std::move(transfer), context, &decode_answer<Answer>, &answer);
  if (!status) return std::move(status).error();
  return answer;
}

// ---- Entry points shared by the Ravo commands ------------------------------

// "getTableSchema", "Failed to get Ravo table schema".
Result<records::TableSchemaResponse> ravo_get_table_schema(const ApiClient& client, std::string_view table_id);
// "planTable", "Failed to plan Ravo table".
Result<records::TablePlanResponse> ravo_plan_table(const ApiClient& client, records::DesiredTable table);
// "getView", "Failed to get Ravo view".
Result<records::ViewGetResponse> ravo_get_view(const ApiClient& client, std::string_view view_id);
// "getViewJoins", "Failed to read Ravo view joins".
Result<records::ViewJoinsResponse> ravo_get_view_joins(const ApiClient& client, std::string_view view_id);

// The operations that share an answer record; the caller gives the context
// text of the one it sends (ravo_context above).
using ColumnMutation = std::variant<records::AddColumnOperation, records::UpdateColumnTitleOperation,
                                    records::RemoveColumnOperation>;
using RowQuery = std::variant<records::QueryRowsOperation, records::QueryViewRowsOperation>;
using ColumnOptimizationStep = std::variant<records::GetColumnOptimizationOperation,
                                            records::OptimizeColumnOperation, records::UnoptimizeColumnOperation>;
using ViewColumnMutation = std::variant<records::AddViewColumnOperation, records::RemoveViewColumnOperation>;
using ViewJoinMutation = std::variant<records::AddViewJoinOperation, records::UpdateViewJoinOperation,
                                      records::RemoveViewJoinOperation>;

Result<records::MutationColumn> ravo_mutate_column(const ApiClient& client, ColumnMutation operation,
                                                   std::string_view context);
// A refusal of the query answered with a success status is a value, not an error.
Result<records::QueryResult> ravo_query_rows(const ApiClient& client, RowQuery operation, std::string_view context);
Result<records::ColumnOptimization> ravo_column_optimization(const ApiClient& client, ColumnOptimizationStep operation,
                                                             std::string_view context);
Result<records::ViewColumnMutationResponse> ravo_mutate_view_column(const ApiClient& client,
                                                                    ViewColumnMutation operation,
                                                                    std::string_view context);
Result<records::ViewJoinMutationResponse> ravo_mutate_view_join(const ApiClient& client, ViewJoinMutation operation,
                                                                std::string_view context);

}  // namespace brv::api
