/*
 * Turns each Ravo operation into a POST to kRavoCliPath and its answer body into the record type
 * the caller asks for. A call serializes the operation inside a RavoCliRequest, opens the request,
 * reads the whole body and hands it to an AnswerDecoder that fills a caller-owned answer through a
 * void pointer. The batch pair splits this in two: add_ravo_call writes the body and queues the
 * request, and finish_ravo_call_into maps the transfer that the batch returns and decodes it.
 */
#include "api/ravo_call.h"

#include <utility>

#include "api/exchange.h"
#include "api/send_api_request.h"
#include "json/text_writer.h"
#include "records/record_writer.h"

namespace brv::api {

namespace {

// The message of every read or decoding failure is the context with "Failed to parse " in front.
std::string parse_failure(std::string_view context) { return "Failed to parse " + std::string(context); }

// The body posted for an operation; one that cannot be written is the
// network error "<context>".
Result<std::string> ravo_operation_body(records::RavoOperation operation, std::string_view context) {
  // A serialization failure becomes a network error whose text is the context and whose source
  // keeps the cause's message and the cause's own source chain.
  auto body = ravo_request_body(records::RavoCliRequest{std::move(operation)});
  if (!body) {
    const CliError& cause = body.error();
    return CliError::network(std::string(context), error::ErrorSource::make(cause.message(), cause.source_ptr()));
  }
  return std::move(body).value();
}

// A received answer body decoded into `answer`.
Status decode_ravo_answer(std::string_view body, std::string_view context, AnswerDecoder decode, void* answer) {
  // `answer` must point to the type that `decode` was instantiated for; the void pointer carries
  // no check of this.
  json::ReadStatus decoded = decode(body, answer);
  if (decoded) return {};
  return CliError::response_body(parse_failure(context),
                                 error::ErrorSource::make("error decoding response body", decoded.error().to_source()));
}

// One operation of a narrower set, sent as the RavoOperation it is.
template <class Answer, class Subset>
Result<Answer> call_one_of(const ApiClient& client, Subset operation, std::string_view context) {
  // Each alternative of the narrower variant is converted to RavoOperation, so a subset type
  // holding an alternative that RavoOperation lacks does not compile.
  records::RavoOperation any =
      std::visit([](auto&& op) { return records::RavoOperation(std::move(op)); }, std::move(operation));
  return ravo_call<Answer>(client, std::move(any), context);
}

}  // namespace

Result<std::string> ravo_request_body(const records::RavoCliRequest& request) {
  return records::to_compact(request);
}

template <>
json::ReadStatus decode_answer<records::QueryResult>(std::string_view body, void* answer) {
  auto result = records::deserialize_query_result(body);
  // A body that does not deserialize leaves `answer` untouched and returns the read error.
  if (!result) return std::move(result).error();
  *static_cast<records::QueryResult*>(answer) = std::move(result).value();
  return {};
}

Status ravo_call_into(const ApiClient& client, records::RavoOperation operation, std::string_view context,
                      AnswerDecoder decode, void* answer) {
  BRV_TRY(std::string body, ravo_operation_body(std::move(operation), context));
  BRV_TRY(OpenResponse response, open_api_request(client, kRavoCliPath, std::move(body), context));
  auto received = response.read_body();
  // A body that cannot be received is a response error under the parse message, with the read
  // error kept as its source.
  if (!received) return CliError::response_body(parse_failure(context), received.error().source());
  return decode_ravo_answer(*received, context, decode, answer);
}

Result<std::size_t> add_ravo_call(ExchangeBatch& batch, const ApiClient& client, records::RavoOperation operation,
                                  std::string_view context) {
  BRV_TRY(std::string body, ravo_operation_body(std::move(operation), context));
  // The returned id is the batch's handle for this request; the finished transfer is then passed
  // to finish_ravo_call_into.
  return batch.add(api_post(client, kRavoCliPath, std::move(body)));
}

Status finish_ravo_call_into(const ApiClient& client, HttpResult<HttpResponse> transfer, std::string_view context,
                             AnswerDecoder decode, void* answer) {
  // api_batch_response turns the transfer the batch handed back into a response or an error
  // carrying the context; the body it gives is decoded the same way as in ravo_call_into.
  BRV_TRY(const HttpResponse response, api_batch_response(client, std::move(transfer), context));
  return decode_ravo_answer(response.body, context, decode, answer);
}

Result<records::TableSchemaResponse> ravo_get_table_schema(const ApiClient& client, std::string_view table_id) {
  // Each named entry point fixes both the answer record and the context text, so a caller cannot
  // pair this operation with the wrong message.
  return ravo_call<records::TableSchemaResponse>(client, records::GetTableSchemaOperation{std::string(table_id)},
                                                 ravo_context::kGetTableSchema);
}

Result<records::TablePlanResponse> ravo_plan_table(const ApiClient& client, records::DesiredTable table) {
  return ravo_call<records::TablePlanResponse>(client, records::PlanTableOperation{std::move(table)},
                                               ravo_context::kPlanTable);
}

Result<records::ViewGetResponse> ravo_get_view(const ApiClient& client, std::string_view view_id) {
  return ravo_call<records::ViewGetResponse>(client, records::GetViewOperation{std::string(view_id)},
                                             ravo_context::kGetView);
}

Result<records::ViewJoinsResponse> ravo_get_view_joins(const ApiClient& client, std::string_view view_id) {
  return ravo_call<records::ViewJoinsResponse>(client, records::GetViewJoinsOperation{std::string(view_id)},
                                               ravo_context::kGetViewJoins);
}

Result<records::MutationColumn> ravo_mutate_column(const ApiClient& client, ColumnMutation operation,
                                                   std::string_view context) {
  // The context the caller passes must name the alternative actually sent, because the variant's
  // type alone does not select the text.
  return call_one_of<records::MutationColumn>(client, std::move(operation), context);
}

Result<records::QueryResult> ravo_query_rows(const ApiClient& client, RowQuery operation, std::string_view context) {
  // The answer is read through the QueryResult specialization of decode_answer, not through the
  // field-table reader.
  return call_one_of<records::QueryResult>(client, std::move(operation), context);
}

Result<records::ColumnOptimization> ravo_column_optimization(const ApiClient& client, ColumnOptimizationStep operation,
                                                             std::string_view context) {
  return call_one_of<records::ColumnOptimization>(client, std::move(operation), context);
}

Result<records::ViewColumnMutationResponse> ravo_mutate_view_column(const ApiClient& client,
                                                                    ViewColumnMutation operation,
                                                                    std::string_view context) {
  return call_one_of<records::ViewColumnMutationResponse>(client, std::move(operation), context);
}

Result<records::ViewJoinMutationResponse> ravo_mutate_view_join(const ApiClient& client, ViewJoinMutation operation,
                                                                std::string_view context) {
  return call_one_of<records::ViewJoinMutationResponse>(client, std::move(operation), context);
}

}  // namespace brv::api
