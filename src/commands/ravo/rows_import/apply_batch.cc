/*
 * Sends one import batch as an applyRows call through ravo_call and checks the counts in the
 * answer. Transient failures are retried with a pause that doubles each time, taken from the clock
 * passed in. The same `batch` is sent unchanged on every attempt.
 */
#include "commands/ravo/rows_import/apply_batch.h"

#include <chrono>

#include "api/ravo_call.h"
#include "records/ravo/row_apply.h"

namespace brv::commands::ravo::rows_import {

namespace {

// This counts the first send, so there are at most two retries.
constexpr int kAttempts = 3;

// A network error is always retried. An API error is retried only when it carries a status of 429
// or 500 and up; an API error with no status is final.
bool worth_retrying(const CliError& error) {
  if (error.is(CliError::Kind::Network)) return true;
  if (!error.is(CliError::Kind::Api) || !error.status()) return false;
  return *error.status() == 429 || *error.status() >= 500;
}

}  // namespace

Result<std::uint64_t> apply_rows_batch(const api::ApiClient& client, platform::Clock& clock,
                                       const std::string& table_id, const std::vector<RowOperation>& batch) {
  for (int attempt = 1;; ++attempt) {
    auto answer = api::ravo_call<records::ApplyRowsResponse>(
        client, records::ApplyRowsOperation{table_id, batch}, api::ravo_context::kApplyRows);
    if (answer) {
      // A mismatch in the counts is returned at once. The call succeeded, so this failure does not
      // reach the retry test.
      if (answer->accepted != batch.size() || answer->deleted != 0) {
        return error::api_error("Ravo returned an inconsistent import result.");
      }
      return answer->upserted;
    }
    if (attempt >= kAttempts || !worth_retrying(answer.error())) return std::move(answer).error();
    // The pause is 1 << (attempt - 1) seconds: 1 s after attempt 1 and 2 s after attempt 2.
    // Attempt 3 returns on the line above before any third sleep.
    clock.sleep_for(std::chrono::seconds(1 << (attempt - 1)));
  }
}

}  // namespace brv::commands::ravo::rows_import
