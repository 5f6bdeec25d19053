/*
 * Builds the Ravo error report text: format_query_diagnostics writes the message, the code, one
 * line per diagnostic and an optional request ID, with each service text passed through clean.
 * query_diagnostic_path gives each diagnostic its path text, and ravo_report_from_client_data
 * formats a report only when clientData deserializes and its type is exactly "ravo_error".
 */
#include "api/ravo_report.h"

#include <fmt/core.h>

#include "output/server_text.h"

namespace brv::api {
namespace {

std::string clean(std::string_view text) { return output::sanitize_server_text(text); }

}  // namespace

std::string query_diagnostic_path(const std::vector<records::QueryDiagnosticPathPart>& path) {
  std::string text;
  for (const records::QueryDiagnosticPathPart& part : path) {
    if (part.key) {
      // A dot goes only before a key that follows earlier text, and an index adds "[N]" with no
      // dot, so the parts {key "a"}, {index 0}, {key "b"} build "a", then "a[0]", then "a[0].b".
      if (!text.empty()) text += '.';
      text += *part.key;
    }
    if (part.index) text += fmt::format("[{}]", *part.index);
  }
  return text;
}

std::string format_query_diagnostics(std::string_view message, std::string_view code,
                                     const std::vector<records::QueryDiagnostic>& diagnostics,
                                     const std::optional<std::string>& request_id) {
  std::string report = fmt::format("{}\n  code: {}", clean(message), clean(code));
  for (const records::QueryDiagnostic& diagnostic : diagnostics) {
    std::string path = query_diagnostic_path(diagnostic.path);
    // The path is cleaned only after it is joined, because its keys come from the service; the
    // fixed label "diagnostic" needs no cleaning.
    report += fmt::format("\n  {}: {}: {}", path.empty() ? std::string("diagnostic") : clean(path),
                          clean(diagnostic.code), clean(diagnostic.message));
  }
  if (request_id) report += fmt::format("\n  request ID: {}", clean(*request_id));
  return report;
}

std::optional<std::string> ravo_report_from_client_data(const std::optional<nlohmann::json>& client_data) {
  if (!client_data || client_data->is_null()) return std::nullopt;
  auto data = records::deserialize_ravo_client_error_data(*client_data);
  if (!data || data->type != "ravo_error") return std::nullopt;
  return format_query_diagnostics(data->message, data->code, data->diagnostics, data->request_id);
}

}  // namespace brv::api
