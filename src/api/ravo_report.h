#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/apps/api_error.h"

namespace brv::api {

// The Ravo service's error report as the program shows it: the message, then
// one line per detail, each indented by two spaces:
//
//   Column not found
//     code: unknown_column
//     filter.and[0].property: unknown_column: No column "x"
//     diagnostic: too_wide: Query is too wide
//     request ID: req_1
//
// A diagnostic's path joins its parts' keys with "." and writes each index
// as "[N]"; a diagnostic with an empty path reads "diagnostic". Control
// characters of the service's texts are removed (line breaks and tabs
// become spaces), so the report cannot drive the terminal.
std::string format_query_diagnostics(std::string_view message, std::string_view code,
                                     const std::vector<records::QueryDiagnostic>& diagnostics,
                                     const std::optional<std::string>& request_id);

// The path text of one diagnostic ("filter.and[0].property"; "[2]" for a
// first part with only an index; empty for an empty path).
std::string query_diagnostic_path(const std::vector<records::QueryDiagnosticPathPart>& path);

// The Ravo error report held in an error body's `clientData`, when it reads
// as RavoClientErrorData and its type is exactly "ravo_error"; nullopt
// otherwise (absent, unreadable or another type).
std::optional<std::string> ravo_report_from_client_data(const std::optional<nlohmann::json>& client_data);

}  // namespace brv::api
