/*
 * Measures the two parts that BatchSize adds up: the compact length of one operation, and the body
 * of an applyRows request with no operations. Either failure is rewrapped as the same JSON error,
 * keeping the cause's message and source.
 */
#include "commands/ravo/rows_import/batch_size.h"

#include <utility>

#include "api/ravo_call.h"
#include "records/record_writer.h"

namespace brv::commands::ravo::rows_import {

namespace {

CliError sizing_error(const CliError& cause) {
  return CliError::json("Failed to size Ravo import batch",
                        error::ErrorSource::make(cause.message(), cause.source_ptr()));
}

}  // namespace

Result<std::size_t> operation_bytes(const RowOperation& operation) {
  auto length = records::compact_length(operation);
  if (!length) return sizing_error(length.error());
  return *length;
}

// The full body is written with an empty operation list, so the table ID and the request envelope
// are counted exactly as ravo_call will post them.
Result<BatchSize> BatchSize::for_table(const std::string& table_id) {
  auto body = api::ravo_request_body(records::RavoCliRequest{records::ApplyRowsOperation{table_id, {}}});
  if (!body) return sizing_error(body.error());
  return BatchSize(body->size());
}

}  // namespace brv::commands::ravo::rows_import
