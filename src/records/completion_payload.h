#pragma once

// The record that the PowerShell completion registration passes to the
// program (base64 of compact JSON in BRV_COMPLETE_PAYLOAD).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "json/read_error.h"
#include "records/record_fwd.h"

namespace brv::records {

struct PowershellCompletionPayload {
  // The words up to the cursor: the command as typed first, the word being
  // completed last (empty when a new word is started).
  std::vector<std::string> args;
  // Payload version; only 1 is acted on.
  std::uint8_t version = 0;
};
BRV_DECLARE_RECORD(PowershellCompletionPayload);

// Reads the decoded payload bytes: one JSON value, whitespace around it.
json::ReadResult<PowershellCompletionPayload> parse_completion_payload(std::string_view bytes);

}  // namespace brv::records
