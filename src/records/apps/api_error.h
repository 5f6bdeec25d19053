#pragma once

// The error body of a failed internal API call and the Ravo error report that
// its `clientData` may hold. Only read, never written. Reading never fails
// visibly: a body or `clientData` that does not read selects the client's
// fallback text.
//
//   auto body = parse_api_error_body(response_body);
//   if (body && body->client_data) {
//     auto ravo = deserialize_ravo_client_error_data(*body->client_data);
//     if (ravo && ravo->type == "ravo_error") ...
//   }

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "json/read_error.h"
#include "records/record_fwd.h"

namespace brv::records {

struct BrivelApiErrorResponse {
  std::string message;
  std::string name;  // compared by the client with fixed error names
  std::optional<nlohmann::json> client_data;  // null reads as absent
};
BRV_DECLARE_RECORD(BrivelApiErrorResponse);

// One step of a diagnostic's path: an object key, an array position, both or neither.
struct QueryDiagnosticPathPart {
  std::optional<std::string> key;
  std::optional<std::uint64_t> index;
};
BRV_DECLARE_RECORD(QueryDiagnosticPathPart);

struct QueryDiagnostic {
  std::string code;
  std::string message;
  std::vector<QueryDiagnosticPathPart> path;  // outermost part first; may be empty
};
BRV_DECLARE_RECORD(QueryDiagnostic);

// Only a `type` of "ravo_error" makes the data a Ravo error.
struct RavoClientErrorData {
  std::string type;
  std::string code;
  std::string message;
  std::vector<QueryDiagnostic> diagnostics;  // missing: empty; null fails
  std::optional<std::string> request_id;
};
BRV_DECLARE_RECORD(RavoClientErrorData);

// The whole body: one JSON value, whitespace around it (strings checked as UTF-8).
json::ReadResult<BrivelApiErrorResponse> parse_api_error_body(std::string_view body);
// From an already parsed `clientData` value (an object, or an array in field order).
json::ReadResult<RavoClientErrorData> deserialize_ravo_client_error_data(const nlohmann::json& value);

}  // namespace brv::records
