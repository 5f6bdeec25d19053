#pragma once

// Sending one batch of an import as the Ravo operation "applyRows".

#include <cstdint>
#include <string>
#include <vector>

#include "api/api_client.h"
#include "commands/ravo/rows_import/row_operation.h"
#include "error/result.h"
#include "platform/clock.h"

namespace brv::commands::ravo::rows_import {

// At most three attempts: a transport failure, a 429 or a status of 500 or
// more is tried again after 1 s, then after 2 s; every other failure (a 4xx,
// an undecodable answer, an authentication failure) is returned at once.
// Every attempt sends the same operations. An answer whose `accepted` is not
// the batch's size, or whose `deleted` is not 0, is the API error "Ravo
// returned an inconsistent import result.", never retried. Gives `upserted`.
Result<std::uint64_t> apply_rows_batch(const api::ApiClient& client, platform::Clock& clock,
                                       const std::string& table_id, const std::vector<RowOperation>& batch);

}  // namespace brv::commands::ravo::rows_import
